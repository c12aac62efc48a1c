#pragma once

// The Qt-free core driven from a terminal: one Workstation in the program directory with the
// terminal's ports, for the life of one command.

#include "app/workstation.h"
#include "cli/cli_environment.h"
#include "cli/terminal_ports.h"

namespace kelvane {

class Session {
 public:
  explicit Session(const CliEnvironment& env, WorkstationOptions options = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Workstation& Station() { return workstation; }
  TerminalListView& ListView() { return listView; }
  TerminalMessages& Messages() { return messages; }
  TaskQueue& UiThread() { return uiThread; }

  // True when the core has reported a failure: a message was shown, or the password prompt
  // was cancelled (which the core itself passes over in silence).
  bool Failed() const { return messages.Shown() > 0 || prompt.Cancelled(); }

 private:
  // The ports come first: the workstation uses them until it is gone.
  TerminalListView listView;
  TerminalMessages messages;
  TaskQueue uiThread;
  TerminalPasswordPrompt prompt;
  Workstation workstation;
};

}  // namespace kelvane
