#include "cli/init_command.h"

#include <filesystem>

#include "cli/options.h"
#include "platform/file_system.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {

std::string_view InitCommand::Summary() const {
  return "create the empty upload log Uplog.mdb beside the program, when it is absent";
}

std::string_view InitCommand::Usage() const {
  return "usage: kelvane-cli init [DIR]\n"
         "Creates the empty upload log Uplog.mdb in DIR (by default the directory of the\n"
         "program) unless one is there; an existing log is left as it is.\n";
}

int InitCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options = ParseOptions(args, {.maxArguments = 1}, &error);
  if (!options) return UsageError(env, error);
  const std::string dir = options->arguments.empty() ? env.programDir : options->arguments[0];
  const std::string path = NativeSeparators(JoinPath(dir, kUploadLogFileName));
  std::error_code ignored;
  const std::filesystem::file_status status =
      std::filesystem::status(FileSystemPath(path), ignored);
  if (std::filesystem::is_regular_file(status)) {
    env.out << "The upload log " << path << " is there already; it is left as it is.\n";
    return kExitOk;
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
  return kExitOk;
}

}  // namespace kelvane
