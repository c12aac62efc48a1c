/*
 * Implements "events". It accepts no options, reads the event log found through the program
 * directory and copies it to standard output. When the read fails, the reason is shown on standard
 * error and the status is 1.
 */
#include "cli/events_command.h"

#include <optional>
#include <string>

#include "app/event_log.h"
#include "cli/options.h"
#include "cli/terminal_ports.h"
#include "platform/code_page.h"

namespace kelvane {

std::string_view EventsCommand::Summary() const {
  return "显示事件日志：启动、退出、模式切换、每轮自动导出和失败";
}

std::string_view EventsCommand::Usage() const {
  return "用法：kelvane-cli events\n"
         "按时间先后显示上传日志旁的事件日志（Kelvane-events.log 和较早的\n"
         "Kelvane-events.log.1）：每行先是时间，再是发生的事。还没有事件日志时什么也不显示。\n"
         "事件日志无法读取时说明原因，退出状态为 1。\n";
}

int EventsCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  if (!ParseOptions(args, {}, &error)) return UsageError(env, error);
  // The same error string that option parsing used now receives the read failure's reason.
  std::optional<std::string> events = ReadEventLog(EventLogPath(env.programDir), &error);
  if (!events) {
    // Shown through the terminal message port with a caption of its own.
    TerminalMessages(env.err).Show({error, Gbk("提示")});
    return kExitFailure;
  }
  // Written exactly as read, with no conversion in between.
  env.out << *events;
  return kExitOk;
}

}  // namespace kelvane
