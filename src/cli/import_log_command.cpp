#include "cli/import_log_command.h"

#include "app/log_takeover.h"
#include "cli/options.h"
#include "cli/terminal_ports.h"
#include "platform/code_page.h"

namespace kelvane {

std::string_view ImportLogCommand::Summary() const {
  return "import an Access upload log (Uplog.mdb of an earlier exporter) into the upload log";
}

std::string_view ImportLogCommand::Usage() const {
  return "usage: kelvane-cli import-log FILE [--dry-run]\n"
         "Imports the Access upload log FILE (for instance the Uplog.mdb of the old\n"
         "workstation) into the upload log beside the program: one row per invoice, the row\n"
         "with the highest export sequence winning, so that no sequence already sent is used\n"
         "again; rows without invoice code or number are passed over. FILE is only read. The\n"
         "report goes to standard error. --dry-run reports what would be done and writes\n"
         "nothing.\n";
}

int ImportLogCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options =
      ParseOptions(args, {.flags = {"dry-run"}, .maxArguments = 1}, &error);
  if (!options) return UsageError(env, error);
  if (options->arguments.empty()) return UsageError(env, "which Access file to import?");
  const std::string& file = options->arguments[0];
  const bool dryRun = options->Flag("dry-run");
  AccessImportResult result = ImportAccessLog(file, env.programDir, dryRun);
  TerminalMessages(env.err).Show({AccessImportMessage(result, file, dryRun), {}});
  return result.Succeeded() ? kExitOk : kExitFailure;
}

bool TakeOverOnTerminal(const CliEnvironment& env) {
  LogTakeOver takeOver = TakeOverUploadLog(env.programDir);
  if (takeOver.happened) TerminalMessages(env.err).Show({takeOver.message, {}});
  return takeOver.succeeded;
}

}  // namespace kelvane
