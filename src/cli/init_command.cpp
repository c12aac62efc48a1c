#include "cli/init_command.h"

#include <filesystem>

#include "cli/options.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

// Windows takes both separators, and its program directory ends with "\\".
bool EndsWithSeparator(const std::string& dir) {
#ifdef _WIN32
  return dir.back() == '/' || dir.back() == '\\';
#else
  return dir.back() == '/';
#endif
}

}  // namespace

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
  std::string dir = options->arguments.empty() ? env.programDir : options->arguments[0];
  if (!dir.empty() && !EndsWithSeparator(dir)) dir += '/';
  const std::string path = dir + kUploadLogFileName;
  std::error_code ignored;
  if (std::filesystem::exists(path, ignored)) {
    env.out << "The upload log " << path << " is there already; it is left as it is.\n";
    return kExitOk;
  }
  if (!CreateUploadLog(path, &error)) {
    env.err << kCliName << ": could not create the upload log " << path << ": " << error << "\n";
    return kExitFailure;
  }
  env.out << "Created the empty upload log " << path << "\n";
  return kExitOk;
}

}  // namespace kelvane
