/*
 * Has the same start, post and wait as the export's thread, plus a UiHandOver through which the
 * work can run a task on the user-interface thread and wait for it. Start renews the hand-over for
 * each operation and Cancel releases it, so a work waiting on it gets false instead of hanging.
 */
#include "app/background_task.h"

#include <system_error>
#include <utility>

#include "app/ports.h"

namespace kelvane {

BackgroundTask::BackgroundTask(UiThreadPort& ui)
    : uiThread(ui), handOver(ui), self(std::make_shared<BackgroundTask*>(this)) {}

BackgroundTask::~BackgroundTask() {
  Cancel();
  Wait();
}

bool BackgroundTask::Start(std::function<void()> work, std::function<void()> finish) {
  if (running) return false;
  if (thread.joinable()) thread.join();
  cancelled = false;
  finished.Reset();
  handOver.Renew();
  try {
    thread = std::thread([this, work = std::move(work), finish = std::move(finish)]() mutable {
      work();
      // Queued behind what the work posted, so that the rows are marked before the end.
      Post([this, finish = std::move(finish)] {
        finish();
        running = false;
        finished.Set();
      });
    });
  } catch (const std::system_error&) {
    return false;
  }
  // Set only once the thread exists. A std::system_error from the thread's constructor leaves
  // `running` false, so a later Start may try again.
  running = true;
  return true;
}

void BackgroundTask::Cancel() {
  cancelled = true;
  handOver.Release();
}

bool BackgroundTask::RunOnUiThreadAndWait(std::function<void()> task) {
  return handOver.RunAndWait(std::move(task));
}

void BackgroundTask::Post(std::function<void()> task) {
  uiThread.Post([owner = std::weak_ptr<BackgroundTask*>(self), task = std::move(task)] {
    if (owner.lock() != nullptr) task();
  });
}

void BackgroundTask::Wait() {
  if (running) uiThread.WaitWhileHandlingEvents(finished);
  if (thread.joinable()) thread.join();
}

}  // namespace kelvane
