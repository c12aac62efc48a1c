#include "cli/init_command.h"

#include <filesystem>

#include "cli/options.h"
#include "platform/file_system.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

// Who may read and write set.ini once init is done.
#ifdef _WIN32
constexpr char kSettingsReaders[] = "the administrators and SYSTEM only";
#else
constexpr char kSettingsReaders[] = "its owner only";
#endif

// set.ini holds the disks' passwords: one that an earlier installation or another tool left
// readable by every user is given the access every write of the program leaves it with.
// False, having said why, when that failed.
bool RestrictSettings(const std::string& dir, const CliEnvironment& env) {
  const std::string path = NativeSeparators(JoinPath(dir, "set.ini"));
  std::error_code ignored;
  if (!std::filesystem::exists(FileSystemPath(path), ignored)) return true;
  std::string error;
  if (!RestrictToOwner(path, &error)) {
    env.err << kCliName << ": could not make " << path << " readable by " << kSettingsReaders
            << ": " << error << "\n";
    return false;
  }
  env.out << "Made " << path << " readable by " << kSettingsReaders << ".\n";
  return true;
}

}  // namespace

std::string_view InitCommand::Summary() const {
  return "create the empty upload log where there is none; keep set.ini from other users";
}

std::string_view InitCommand::Usage() const {
  return "usage: kelvane-cli init [DIR]\n"
         "Creates the empty upload log Uplog.mdb in DIR (by default the directory of the\n"
         "program) unless one is there; an existing log is left as it is. A set.ini in DIR,\n"
         "which holds the disks' passwords, is made readable and writable by the\n"
         "administrators and SYSTEM only (on Linux by its owner only), as every write of\n"
         "the program leaves it.\n";
}

int InitCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options = ParseOptions(args, {.maxArguments = 1}, &error);
  if (!options) return UsageError(env, error);
  const std::string dir = options->arguments.empty() ? env.programDir : options->arguments[0];
  const bool restricted = RestrictSettings(dir, env);
  const std::string path = NativeSeparators(JoinPath(dir, kUploadLogFileName));
  std::error_code ignored;
  const std::filesystem::file_status status =
      std::filesystem::status(FileSystemPath(path), ignored);
  if (std::filesystem::is_regular_file(status)) {
    env.out << "The upload log " << path << " is there already; it is left as it is.\n";
    return restricted ? kExitOk : kExitFailure;
  }
  // A folder of that name would pass for the log here and fail every export later.
  if (std::filesystem::exists(status)) {
    env.err << kCliName << ": " << path << " is no file; remove or rename it, then run " << kCliName
            << " init again\n";
    return kExitFailure;
  }
  if (!CreateUploadLog(path, &error)) {
    env.err << kCliName << ": could not create the upload log " << path << ": " << error << "\n";
    return kExitFailure;
  }
  env.out << "Created the empty upload log " << path << "\n";
  return restricted ? kExitOk : kExitFailure;
}

}  // namespace kelvane
