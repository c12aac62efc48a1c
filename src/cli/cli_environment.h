#pragma once

// What the terminal front end's commands are given to work with: the streams they write,
// where a typed password comes from, the program directory and how to tell that the user
// asked to stop. The executable wires the real terminal; tests wire string streams.

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/autostart.h"
#include "platform/local_time.h"
#include "platform/process_end.h"
#include "platform/termination_signal.h"

namespace kelvane {

// The name in usage texts, and the caption of messages that have none of their own.
inline constexpr char kCliName[] = "kelvane-cli";

// What the help texts tell of the system they run on: where export files go and how a person
// stops a command.
#ifdef _WIN32
inline constexpr char kOutputDirWords[] = "c:\\OutPutFile";
inline constexpr char kStopWords[] = "Ctrl-C 或 Ctrl-Break";
#else
inline constexpr char kOutputDirWords[] = "$HOME/OutPutFile";
inline constexpr char kStopWords[] = "Ctrl-C（SIGINT）或 SIGTERM";
#endif

enum ExitStatus : int {
  kExitOk = 0,
  kExitFailure = 1,  // the operation reported a failure
  kExitUsage = 2,    // the command line was not understood
};

struct CliEnvironment {
  std::ostream& out;  // results: list rows, log rows, what a command did (UTF-8)
  std::ostream& err;  // messages, prompts and usage errors (UTF-8)
  // One line typed in answer to the password prompt, UTF-8, without its line end; nothing at
  // end of input (which cancels the prompt).
  std::function<std::optional<std::string>()> readSecretLine;
  std::string programDir;  // ends with "/": set.ini, libskp.so and Uplog.mdb lie in it
  std::string lockDir;     // the single-instance lock's directory; empty: the usual one
  std::string outputDir;   // where export files go; empty: the system's (OutputDir)
  // True once the user has asked a long-running command to stop (SIGINT, SIGTERM; Ctrl-C and
  // Ctrl-Break on Windows).
  std::function<bool()> stopRequested;
  // True when a person watches the error stream (a terminal): a long export shows its
  // progress there. A script that reads the stream gets no such lines.
  bool showProgress = false;
  // True when a person types the lines readSecretLine reads (a terminal). Lines from a pipe or
  // a file answer at most one password prompt, and never the question before the disk's last
  // try, so that a list of guesses cannot lock the disk.
  bool typedByPerson = false;
  // Where "now" comes from: today's date for the automatic pass, the export date and time.
  Clock clock = LocalNow;
  // The autostart entry that `check` reads (the log-on task on Windows).
  std::string autostartName = kAutostartName;
  // How long a stop waits for the work under way before it says what it waits for; from then
  // on a second request to stop (stopRequests() above 1) ends the program at once.
  std::chrono::milliseconds stallPatience{30000};
  std::function<int()> stopRequests = TerminationRequests;
  // Ends the process at once with the exit status given.
  std::function<void(int)> endNow = EndProcessNow;
};

}  // namespace kelvane
