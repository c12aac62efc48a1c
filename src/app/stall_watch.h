#pragma once

// A wait on the user-interface thread that does not end (a device call that never returns
// holds up a mode switch or the exit, with the user's input held back): after a while the
// user is told what it waits for and offered to end the program, which then ends between two
// export groups, never within one.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/event_log.h"
#include "app/ports.h"
#include "export/group_gate.h"
#include "taxdisk/tax_disk_library.h"

namespace kelvane {

// Asked on the user-interface thread each time such a wait has lasted its patience: `text`
// (GBK) says what is waited for, `waitEnded` becomes true once the wait is over. True ends
// the program; false waits on, and asks again after another while.
using AskToEndWhileStalled =
    std::function<bool(const std::string& text, const std::function<bool()>& waitEnded)>;

// What a wait that has lasted `waited` waits for, in one sentence (GBK): the device call under
// way and how long it has gone unanswered, else the export group being written and recorded,
// else the operation under way.
std::string StallText(const std::optional<DeviceCall>& call, bool groupUnderWay,
                      std::chrono::steady_clock::duration waited,
                      std::chrono::steady_clock::time_point now);

// The question the desktop program asks with StallText's `text`: end now, or wait on.
std::string EndWhileStalledQuestion(const std::string& text);

// The user-interface thread as the automatic worker and the manual operations' thread see it:
// tasks go to `uiThread`, and each wait for their end that lasts `patience` writes what it
// waits for into `events` and asks `ask`. On yes it closes `gate`, waits (handling events) for
// the group under way, writes the end into `events` and calls `endProcess`, which ends the
// process; when that returns (a test's), the gate opens again and the wait goes on.
class StallWatch : public UiThreadPort {
 public:
  StallWatch(UiThreadPort& uiThread, const TaxDiskLibrary& library, GroupGate& gate,
             EventLog& events, std::chrono::milliseconds patience, AskToEndWhileStalled ask,
             std::function<void()> endProcess);

  void Post(std::function<void()> task) override;
  void WaitWhileHandlingEvents(ManualResetEvent& done) override;
  bool WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                  std::chrono::milliseconds timeout) override;

 private:
  void EndBetweenGroups(const std::string& text);

  UiThreadPort& uiThread;
  const TaxDiskLibrary& library;
  GroupGate& gate;
  EventLog& events;
  std::chrono::milliseconds patience;
  AskToEndWhileStalled ask;
  std::function<void()> endProcess;
};

}  // namespace kelvane
