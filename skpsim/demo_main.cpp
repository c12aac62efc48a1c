// skp-demo: writes a demo tax disk (disk.ini and invoices.tsv) into a directory, for the
// stand-in device library to read; and tells the digest of a file, by which the setup program
// recognises the stand-in it installed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "calendar.h"
#include "demo_disk.h"
#include "disk_files.h"
#include "ini_text.h"
#include "platform/file_system.h"
#include "platform/terminal.h"
#include "sha256.h"

namespace {

using namespace kelvane::skpsim;
using kelvane::JoinPath;

constexpr const char* kUsage =
    "usage: skp-demo [--seed N] [--days N] [--count N] [--today YYYYMMDD] [--number DISK]\n"
    "                [--if-absent] DIR\n"
    "Writes a demo tax disk into DIR: disk.ini and invoices.tsv with COUNT invoices (12)\n"
    "issued over the last DAYS days (7) up to TODAY (the local date), drawn from SEED (1).\n"
    "Any lock state in DIR is cleared. With --if-absent nothing is done when DIR exists.\n"
    "       skp-demo --digest FILE\n"
    "Prints the SHA-256 digest of FILE.\n";

struct Arguments {
  DemoOptions options;
  std::string dir;
  bool ifAbsent = false;
};

bool ParsePositive(std::string_view text, int& value) {
  auto number = ParseInteger(text);
  if (!number || *number <= 0) return false;
  value = *number;
  return true;
}

// `args` are the arguments after the program's name, UTF-8.
bool Parse(const std::vector<std::string>& args, Arguments& arguments) {
  arguments.options.today = Today();
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view argument = args[i];
    if (argument == "--if-absent") {
      arguments.ifAbsent = true;
      continue;
    }
    if (!argument.starts_with("--")) {
      if (!arguments.dir.empty()) return false;
      arguments.dir = argument;
      continue;
    }
    if (i + 1 >= args.size()) return false;
    std::string_view value = args[++i];
    DemoOptions& options = arguments.options;
    int number = 0;
    bool ok = false;
    if (argument == "--seed") {
      ok = ParsePositive(value, number);
      options.seed = static_cast<uint64_t>(number);
    } else if (argument == "--days") {
      ok = ParsePositive(value, options.days);
    } else if (argument == "--count") {
      ok = ParsePositive(value, options.count);
    } else if (argument == "--today") {
      ok = ShiftDays(value, 0).has_value();
      options.today = value;
    } else if (argument == "--number") {
      ok = !value.empty();
      options.number = value;
    }
    if (!ok) return false;
  }
  return !arguments.dir.empty();
}

int PrintDigest(const std::string& path) {
  const FileText file = ReadWholeFile(path);
  if (file.status != FileText::Status::kRead) {
    std::fprintf(stderr, "skp-demo: cannot read %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", Sha256Hex(file.text).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kelvane::PrepareTerminal();
  // Read from the wide command line on Windows: a folder with Chinese characters arrives
  // whole whatever the system's code page.
  const std::vector<std::string> args = kelvane::TerminalArguments(argc, argv);
  if (args.size() == 2 && args[0] == "--digest") return PrintDigest(args[1]);
  Arguments arguments;
  if (!Parse(args, arguments)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::filesystem::path dir = kelvane::FileSystemPath(arguments.dir);
  std::error_code error;
  if (arguments.ifAbsent && std::filesystem::exists(dir, error)) return 0;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "skp-demo: cannot create %s: %s\n", arguments.dir.c_str(),
                 error.message().c_str());
    return 1;
  }
  // A fresh disk starts unlocked, and the lock state goes first so that no reader sees the
  // new disk with an old lock.
  bool written =
      RemoveFile(JoinPath(arguments.dir, kStateFile)) &&
      WriteFileAtomically(JoinPath(arguments.dir, kInvoicesFile),
                          DemoInvoices(arguments.options)) &&
      WriteFileAtomically(JoinPath(arguments.dir, kDiskIniFile), DemoDiskIni(arguments.options));
  if (!written) {
    std::fprintf(stderr, "skp-demo: cannot write the demo disk into %s\n", arguments.dir.c_str());
    return 1;
  }
  std::printf("skp-demo: wrote a demo disk with %d invoices into %s\n", arguments.options.count,
              arguments.dir.c_str());
  return 0;
}
