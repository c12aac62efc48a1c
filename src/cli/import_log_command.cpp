/*
 * Implements "import-log", and the take-over that the dispatcher runs before commands that use the
 * upload log. Both hand a result from the log take-over code to the terminal message port on
 * standard error. Only the import takes a file argument and a dry-run flag.
 */
#include "cli/import_log_command.h"

#include "app/log_takeover.h"
#include "cli/options.h"
#include "cli/terminal_ports.h"
#include "platform/code_page.h"

namespace kelvane {

std::string_view ImportLogCommand::Summary() const {
  return "把原导出程序的 Access 上传日志（Uplog.mdb）导入上传日志";
}

std::string_view ImportLogCommand::Usage() const {
  return "用法：kelvane-cli import-log 文件 [--dry-run]\n"
         "把 Access 上传日志“文件”（例如旧电脑上的 Uplog.mdb）导入程序旁的上传日志：每张发票\n"
         "一行，保留导出序号最大的一行，已用过的序号不会再用；没有发票代码或号码的行略过。\n"
         "“文件”只读不写。结果写在标准错误上。--dry-run 只说明会做什么，不写任何东西。\n";
}

int ImportLogCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  // maxArguments 1 allows at most one file. ParseOptions also accepts none, which is why zero
  // files is checked on its own just below.
  std::optional<ParsedOptions> options =
      ParseOptions(args, {.flags = {"dry-run"}, .maxArguments = 1}, &error);
  if (!options) return UsageError(env, error);
  if (options->arguments.empty()) return UsageError(env, "请指定要导入的 Access 文件");
  const std::string& file = options->arguments[0];
  const bool dryRun = options->Flag("dry-run");
  AccessImportResult result = ImportAccessLog(file, env.programDir, dryRun);
  // The message is shown whether the import succeeded or not, and the exit status alone tells
  // which.
  TerminalMessages(env.err).Show({AccessImportMessage(result, file, dryRun), {}});
  return result.Succeeded() ? kExitOk : kExitFailure;
}

bool TakeOverOnTerminal(const CliEnvironment& env) {
  LogTakeOver takeOver = TakeOverUploadLog(env.programDir);
  // Nothing is printed when no take-over happened, but the result still reports whether the log
  // can be used.
  if (takeOver.happened) TerminalMessages(env.err).Show({takeOver.message, {}});
  return takeOver.succeeded;
}

}  // namespace kelvane
