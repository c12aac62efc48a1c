#include "cli/events_command.h"

#include <optional>
#include <string>

#include "app/event_log.h"
#include "cli/options.h"
#include "cli/terminal_ports.h"
#include "platform/code_page.h"

namespace kelvane {

std::string_view EventsCommand::Summary() const {
  return "print the event log: starts, ends, mode switches, passes and failures";
}

std::string_view EventsCommand::Usage() const {
  return "usage: kelvane-cli events\n"
         "Prints the event log kept beside the upload log (Kelvane-events.log and the older\n"
         "Kelvane-events.log.1), oldest line first: the time, then what happened, in Chinese.\n"
         "Nothing when there is none yet. A log that cannot be read ends the command with\n"
         "status 1 and the reason.\n";
}

int EventsCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  if (!ParseOptions(args, {}, &error)) return UsageError(env, error);
  std::optional<std::string> events = ReadEventLog(EventLogPath(env.programDir), &error);
  if (!events) {
    TerminalMessages(env.err).Show({error, Gbk("提示")});
    return kExitFailure;
  }
  env.out << *events;
  return kExitOk;
}

}  // namespace kelvane
