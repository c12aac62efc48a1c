#pragma once

// The user-interface thread as the core sees it, on Qt's event loop. Create it on that
// thread; tasks still queued when it is destroyed are dropped.

#include <QObject>

#include "app/ports.h"

namespace kelvane {

class QtUiThread : public UiThreadPort {
 public:
  void Post(std::function<void()> task) override;

  // User input waits until `done` is set or the time is up, so that nobody clicks into an
  // operation that is still waiting; everything else, dialogs opened meanwhile included, runs
  // as usual.
  bool WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                  std::chrono::milliseconds timeout) override;

 private:
  QObject context;  // lives on the user-interface thread; posted tasks run in its name
};

}  // namespace kelvane
