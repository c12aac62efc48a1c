#pragma once

// The thread of a manual operation (an export, a query), so that the user-interface thread
// stays free while it works: its start, its cancel, the hand-over of what it did and of the
// password dialog to the user-interface thread, and the wait for its end. One operation runs
// at a time; what it does is its owner's.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "app/ui_hand_over.h"
#include "platform/manual_reset_event.h"

namespace kelvane {

class UiThreadPort;

class BackgroundTask {
 public:
  // `uiThread` must outlive the object.
  explicit BackgroundTask(UiThreadPort& uiThread);
  // Cancels an operation under way and waits for it as Wait does.
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // On the user-interface thread: runs `work` on a thread of its own, and once it has
  // returned, `finish` on the user-interface thread, after every task the work posted. False
  // while an operation runs, or when no thread could be started.
  bool Start(std::function<void()> work, std::function<void()> finish);
  // True from Start until `finish` has run; the user-interface thread's.
  bool Running() const { return running; }

  // Asks the work to end after the step under way (it asks Cancelled() to know), and releases
  // it from a request to the user-interface thread.
  void Cancel();
  bool Cancelled() const { return cancelled; }

  // From the work: runs `task` on the user-interface thread later, unless this object is
  // gone by then.
  void Post(std::function<void()> task);
  // From the work: runs `task` on the user-interface thread and waits for it, as UiHandOver
  // does; false after a cancel.
  bool RunOnUiThreadAndWait(std::function<void()> task);

  // On the user-interface thread: waits until `finish` has run, handling the thread's events
  // meanwhile (the tasks the work posted included), and joins the thread.
  void Wait();

 private:
  UiThreadPort& uiThread;
  std::thread thread;
  bool running = false;
  std::atomic<bool> cancelled{false};
  ManualResetEvent finished;  // set once `finish` has run
  UiHandOver handOver;

  // Posted tasks hold a weak reference to this, so that one still queued when the object is
  // gone does nothing.
  std::shared_ptr<BackgroundTask*> self;
};

}  // namespace kelvane
