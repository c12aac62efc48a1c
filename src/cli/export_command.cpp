#include "cli/export_command.h"

#include <string>

#include "cli/query_options.h"
#include "cli/session.h"
#include "platform/code_page.h"
#include "platform/termination_signal.h"

namespace kelvane {

std::string_view ExportCommand::Summary() const { return "查询，再把列出的发票导出为 taxML 文件"; }

std::string_view ExportCommand::Usage() const {
  static const std::string usage =
      std::string(
          "用法：kelvane-cli export --from 日期 --to 日期 [--repeat]\n"
          "      kelvane-cli export --code 代码 --first 号码 --last 号码 [--repeat]\n"
          "像 query 一样查询，再把列出的、尚未导出的发票（加 --repeat 时为列出的全部发票）\n"
          "导出到 ") +
      kOutputDirWords +
      "，然后打印导出后的各行。\n"
      "按 " +
      kStopWords +
      " 会停止导出：进行中的发票写完并记入上传日志，说明已导出多少、还剩多少，\n"
      "退出状态为 1。\n" +
      kQuerySelectorUsage + "  --repeat                              已导出的发票也再导出一次\n";
  return usage;
}

int ExportCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options =
      ParseOptions(args, {.valued = kQuerySelectorOptions, .flags = {"repeat"}}, &error);
  if (!options) return UsageError(env, error);
  std::optional<QueryForm> form = ReadQueryForm(*options, &error);
  if (!form) return UsageError(env, error);
  const bool allowRepeat = options->Flag("repeat");

  Session session(env);
  Outcome outcome = session.SubmitQuery(*form);
  // Nothing is exported from a list whose states could not all be read.
  if (outcome.Succeeded()) {
    // From here on a stop finishes the invoice under way and tells what was done and what is
    // left, as the window's cancel does; before, nothing had been written.
    TerminationSignalCatcher catcher;
    BatchControl control;
    control.cancelled = env.stopRequested;
    if (env.showProgress) {
      control.progress = [&session](int done, int total) {
        session.Messages().Progress(done, total);
      };
    }
    outcome = session.RunAwayFromSignals(
        [&] { return session.Station().ExportListed(allowRepeat, control); });
    session.Messages().EndProgress();
  }
  PrintListing(session.Station().Listing(), env.out);
  return session.Finish(outcome, Gbk(session.Station().Listing().Size() > 0
                                         ? "没有需要导出的发票"
                                         : "没有查询到符合条件的发票，没有导出任何文件"));
}

}  // namespace kelvane
