#include "cli/auto_command.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "cli/options.h"
#include "cli/session.h"
#include "platform/instance_lock.h"
#include "platform/manual_reset_event.h"
#include "platform/termination_signal.h"

namespace kelvane {
namespace {

// One pass now, on a thread of its own, so that this thread can answer the pass's password
// request meanwhile. A termination signal waits for the pass.
Outcome RunOnePass(Session& session) {
  ManualResetEvent done;
  Outcome outcome;
  std::thread pass;
  {
    TerminationSignalsBlocked blocked;
    pass = std::thread([&] {
      outcome = session.Station().SingleAutoExportPass();
      done.Set();
    });
  }
  session.UiThread().WaitWhileHandlingEvents(done);
  pass.join();
  return outcome;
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

std::string_view AutoCommand::Summary() const {
  return "export the invoices of the day automatically, without a window";
}

std::string_view AutoCommand::Usage() const {
  return "usage: kelvane-cli auto [--once] [--interval-ms N]\n"
         "Runs automatic export mode without a window: every three minutes, starting three\n"
         "minutes from now, the invoices issued or voided from the day of the disk's last\n"
         "complete pass (a year back at most; today only before the first) through today that\n"
         "the upload log does not hold in their state are exported into $HOME/OutPutFile; a\n"
         "pass that exported invoices of earlier days says so. Ctrl-C (SIGINT) or SIGTERM\n"
         "ends the program after the pass under way. Fails at once, doing nothing, while the\n"
         "desktop program or another 'auto' runs.\n"
         "  --once              run one pass now and end\n"
         "  --interval-ms N     wait N milliseconds before each pass instead\n";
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
      return UsageError(env, "--interval-ms takes a number of milliseconds, 1 or more");
    }
    stationOptions.autoExportInterval = *interval;
  }

  // Unlike a second desktop program, which nobody watches end, a script must learn that
  // this run exported nothing.
  InstanceLock lock(env.lockDir);
  if (!lock.Acquire()) {
    env.err << kCliName << " " << Name()
            << ": Kelvane is running already for this user (the desktop program or another "
               "'auto'); nothing was done\n";
    return kExitFailure;
  }
  TerminationSignalCatcher catcher;

  Session session(env, std::move(stationOptions));
  Workstation& station = session.Station();
  if (Outcome bound = session.BindLibrary(); !bound.Succeeded()) return session.Finish(bound);
  if (options->Flag("once")) {
    // No worker beside it: two passes at once would share the invoice list and the disk.
    Outcome outcome = RunOnePass(session);
    station.ExitProgram();
    Session::TellCatchUp(session.Messages(), outcome);
    return session.Finish(outcome);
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
