#include "cli/auto_command.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "cli/options.h"
#include "cli/session.h"
#include "platform/code_page.h"
#include "platform/instance_lock.h"
#include "platform/termination_signal.h"

namespace kelvane {
namespace {

// What a pass that went well did, in one line.
std::string PassSummary(const Outcome& outcome) {
  return Gbk("自动导出完毕：查到 ") + std::to_string(outcome.listed) + Gbk(" 张发票，本次导出 ") +
         std::to_string(outcome.tally.exported) + Gbk(" 张");
}

// A positive whole number of milliseconds, at most a day's worth.
std::optional<std::chrono::milliseconds> Interval(const std::string& text) {
  constexpr long long kLongest = 24LL * 60 * 60 * 1000;
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  long long value = std::stoll(text);
  if (value < 1 || value > kLongest) return std::nullopt;
  return std::chrono::milliseconds(value);
}

}  // namespace

std::string_view AutoCommand::Summary() const { return "不开窗口，自动导出当天的发票"; }

std::string_view AutoCommand::Usage() const {
  static const std::string usage =
      std::string(
          "用法：kelvane-cli auto [--once] [--interval-ms N]\n"
          "不开窗口运行自动导出模式：从三分钟后起，每三分钟把从税控盘上一次完整导出的那天\n"
          "（最多一年前；还没有完整导出过时只有当天）到今天开具或作废、而上传日志中尚未以\n"
          "当前状态记录的发票导出到 ") +
      kOutputDirWords + "。按 " + kStopWords +
      " 会在进行中的一轮结束后退出；税控盘 30 秒不应答时会说明在等哪个调用，\n"
      "此时再按一次 Ctrl-C 立即结束（正在导出的一组发票先记入上传日志，退出状态 1）。\n"
      "导出了之前日期的发票时会说明。\n"
      "桌面程序或另一个 auto 正在运行时，立即失败，什么也不做。\n"
      "  --once              现在运行一轮，说明导出了多少张，然后结束\n"
      "  --interval-ms N     每轮之前改为等待 N 毫秒\n";
  return usage;
}

int AutoCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options =
      ParseOptions(args, {.valued = {"interval-ms"}, .flags = {"once"}}, &error);
  if (!options) return UsageError(env, error);
  WorkstationOptions stationOptions;
  stationOptions.eventSource = std::string(kCliName) + " auto";
  if (options->Has("interval-ms")) {
    std::optional<std::chrono::milliseconds> interval = Interval(options->Value("interval-ms"));
    if (!interval) {
      return UsageError(env, "--interval-ms 的值是毫秒数，从 1 到 86400000");
    }
    stationOptions.autoExportInterval = *interval;
  }

  // Unlike a second desktop program, which nobody watches end, a script must learn that
  // this run exported nothing.
  InstanceLock lock(env.lockDir);
  if (!lock.Acquire()) {
    env.err << kCliName << " " << Name()
            << ": Kelvane 已经在为该用户运行（桌面程序或另一个 auto），本次什么也没有做；"
               "请先退出正在运行的那一个\n";
    return kExitFailure;
  }
  TerminationSignalCatcher catcher;

  Session session(env, std::move(stationOptions));
  Workstation& station = session.Station();
  if (Outcome bound = session.BindLibrary(); !bound.Succeeded()) return session.Finish(bound);
  if (options->Flag("once")) {
    // No worker beside it: two passes at once would share the invoice list and the disk.
    Outcome outcome =
        session.RunAwayFromSignals([&station] { return station.SingleAutoExportPass(); });
    station.ExitProgram();
    Session::TellCatchUp(session.Messages(), outcome);
    Session::TellAlteredFields(session.Messages(), outcome);
    return session.Finish(outcome, PassSummary(outcome));
  }
  {
    TerminationSignalsBlocked blocked;  // the worker never has a call interrupted
    // A run on the terminal is no choice of the mode for the desktop program's next start.
    station.SwitchToAutomatic(ModeStorage::kKeep);
  }
  session.UiThread().HandleEventsUntil(env.stopRequested);
  station.ExitProgram();
  return kExitOk;
}

}  // namespace kelvane
