// skp-demo: writes a demo tax disk (disk.ini and invoices.tsv) into a directory, for the
// stand-in device library to read.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "calendar.h"
#include "demo_disk.h"
#include "disk_files.h"
#include "ini_text.h"

namespace {

using namespace kelvane::skpsim;

constexpr const char* kUsage =
    "usage: skp-demo [--seed N] [--days N] [--count N] [--today YYYYMMDD] [--number DISK]\n"
    "                [--if-absent] DIR\n"
    "Writes a demo tax disk into DIR: disk.ini and invoices.tsv with COUNT invoices (12)\n"
    "issued over the last DAYS days (7) up to TODAY (the local date), drawn from SEED (1).\n"
    "Any lock state in DIR is cleared. With --if-absent nothing is done when DIR exists.\n";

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

bool Parse(int argc, char** argv, Arguments& arguments) {
  arguments.options.today = Today();
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--if-absent") {
      arguments.ifAbsent = true;
      continue;
    }
    if (!argument.starts_with("--")) {
      if (!arguments.dir.empty()) return false;
      arguments.dir = argument;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string_view value = argv[++i];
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

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!Parse(argc, argv, arguments)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code error;
  if (arguments.ifAbsent && std::filesystem::exists(arguments.dir, error)) return 0;
  std::filesystem::create_directories(arguments.dir, error);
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
