#include "cli/session.h"

#include <thread>
#include <utility>

#include "app/catch_up.h"
#include "app/program_identity.h"
#include "export/altered_fields.h"
#include "platform/code_page.h"
#include "platform/manual_reset_event.h"
#include "platform/termination_signal.h"

namespace kelvane {

namespace {

// What the terminal adds to the options: the output directory it was given, if any; the
// worker's passes tell their failures, and the
// next pass tries again, as the desktop program's worker does; an export waits for another
// one under way, and says so first. A stop that waits long for the work under way says what
// it waits for, and then a second request to stop ends the program (exit status 1).
WorkstationOptions OnTerminal(WorkstationOptions options, const CliEnvironment& env,
                              TerminalMessages& messages, TerminalUiThread& uiThread) {
  if (!env.outputDir.empty()) options.outputDir = env.outputDir;
  options.autoPassEnded = [&messages](const Outcome& outcome) {
    Session::TellCatchUp(messages, outcome);
    Session::TellAlteredFields(messages, outcome);
    if (!outcome.Succeeded()) messages.Show(outcome.message);
  };
  options.waitingForOtherExport = [&messages] {
    messages.Show({Gbk("另一个导出正在进行，等待其结束……"), {}});
  };
  options.stallPatience = env.stallPatience;
  options.askToEndWhileStalled = [&env, &messages, &uiThread](
                                     const std::string& text,
                                     const std::function<bool()>& waitEnded) {
    messages.Show({text + Gbk("；仍在等待，再按一次 Ctrl-C 立即结束程序"), {}});
    uiThread.HandleEventsUntil([&] { return waitEnded() || env.stopRequests() > 1; });
    return !waitEnded();
  };
  options.endProcess = [&env, &messages] {
    messages.Show({Gbk("程序立即结束，没有等到进行中的工作结束"), {}});
    env.out.flush();
    env.err.flush();
    env.endNow(kExitFailure);
  };
  return options;
}

}  // namespace

Session::Session(const CliEnvironment& env, WorkstationOptions options)
    : personWatches(env.showProgress),
      messages(env.err),
      prompt(messages, env.readSecretLine, env.typedByPerson,
             [this](PasswordDialogState& state, MessagePort& asker) {
               return workstation.CheckPassword(state, &asker);
             }),
      workstation(env.programDir, listView, unshown, prompt, uiThread, env.clock,
                  OnTerminal(std::move(options), env, messages, uiThread)) {}

Outcome Session::BindLibrary() {
  Outcome bound = workstation.BindLibrary();
  // A person at the terminal is warned; a script reading the stream gets what it always got.
  if (personWatches && workstation.OnStandIn()) messages.Show({StandInWarning(), {}});
  return bound;
}

Outcome Session::SubmitQuery(const QueryForm& form) {
  // A refused form is told before the device is touched, as the desktop program's Query
  // button comes long after its start bound the library.
  if (QueryFormMessage(form).empty()) {
    Outcome bound = BindLibrary();
    if (!bound.Succeeded()) return bound;
  }
  return workstation.Query(form);
}

void Session::TellCatchUp(TerminalMessages& messages, const Outcome& outcome) {
  std::string text = CatchUpText(outcome.caughtUp);
  if (!text.empty()) messages.Show({std::move(text), {}});
}

void Session::TellAlteredFields(TerminalMessages& messages, const Outcome& outcome) {
  std::string text = AlteredFieldsText(outcome.tally.altered);
  if (!text.empty()) messages.Show({std::move(text), {}});
}

Outcome Session::RunAwayFromSignals(const std::function<Outcome()>& work) {
  ManualResetEvent done;
  Outcome outcome;
  std::thread worker;
  {
    TerminationSignalsBlocked blocked;
    worker = std::thread([&] {
      outcome = work();
      done.Set();
    });
  }
  uiThread.WaitWhileHandlingEvents(done);
  worker.join();
  return outcome;
}

int Session::Finish(const Outcome& outcome, const std::string& summary) {
  if (!outcome.message.text.empty()) {
    messages.Show(outcome.message);
  } else if (outcome.Succeeded() && !summary.empty()) {
    messages.Show({summary, {}});
  }
  return outcome.Succeeded() ? kExitOk : kExitFailure;
}

}  // namespace kelvane
