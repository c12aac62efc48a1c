#pragma once

// A background thread's request to the user-interface thread, waited for until it has been
// answered or the thread is released: the password dialog that a query away from the
// user-interface thread needs. Shared by the automatic worker and the manual operations'
// thread.

#include <functional>
#include <memory>

#include "platform/manual_reset_event.h"

namespace kelvane {

class UiThreadPort;

class UiHandOver {
 public:
  // `uiThread` must outlive the object.
  explicit UiHandOver(UiThreadPort& uiThread);
  UiHandOver(const UiHandOver&) = delete;
  UiHandOver& operator=(const UiHandOver&) = delete;

  // On the background thread: runs `task` on the user-interface thread and waits for it
  // without limit, as a person may take any time over a dialog. False when the thread was
  // released first: the task then does not run, or is no longer waited for (it still runs to
  // its end on the user-interface thread when it had begun).
  bool RunAndWait(std::function<void()> task);

  // From any thread: ends a RunAndWait under way and refuses every later one until Renew.
  void Release();
  // For a new background thread, once the last one has ended.
  void Renew();

 private:
  UiThreadPort& uiThread;
  ManualResetEvent released;
  ManualResetEvent answered;  // set when a task on the user-interface thread has run
  // Posted tasks hold a weak reference to this, so that one still queued when the object is
  // gone does nothing.
  std::shared_ptr<UiHandOver*> self;
};

}  // namespace kelvane
