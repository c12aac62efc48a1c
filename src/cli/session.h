#pragma once

// The Qt-free core driven from a terminal: one Workstation in the program directory with the
// terminal's ports, for the life of one command.

#include <functional>
#include <string>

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
  TerminalMessages& Messages() { return messages; }
  TerminalUiThread& UiThread() { return uiThread; }

  // Binds the device library, as the desktop program does at its start; on Kelvane's
  // stand-in it warns a person watching the terminal that the program runs on a demo disk.
  Outcome BindLibrary();

  // The Query button on a terminal: the form's check, the binding of the device library
  // (BindLibrary), then the manual query.
  Outcome SubmitQuery(const QueryForm& form);

  // Runs `work` on a thread of its own that never receives SIGINT and SIGTERM, so that no call
  // of it is interrupted, while this thread handles the tasks posted to it (the password
  // request of a pass) and takes the signals.
  Outcome RunAwayFromSignals(const std::function<Outcome()>& work);

  // Prints the outcome's message, when it has one, as a line on the error stream, and gives
  // the command's exit status: kExitOk for success, kExitFailure for any failure. A success
  // with no message of its own prints `summary` (GBK) in its place, when it is given, so that
  // a person always learns what was done.
  int Finish(const Outcome& outcome, const std::string& summary = {});

  // Prints, as a line on the error stream, what an automatic pass exported of earlier days,
  // when it exported any.
  static void TellCatchUp(TerminalMessages& messages, const Outcome& outcome);
  // Prints, as a line on the error stream, which invoices an automatic pass wrote with
  // altered fields, when it did.
  static void TellAlteredFields(TerminalMessages& messages, const Outcome& outcome);

 private:
  bool personWatches;
  // The ports come first: the workstation uses them until it is gone.
  TerminalInvoiceList listView;
  UnshownMessages unshown;
  TerminalMessages messages;
  TerminalUiThread uiThread;
  TerminalPasswordPrompt prompt;
  Workstation workstation;
};

}  // namespace kelvane
