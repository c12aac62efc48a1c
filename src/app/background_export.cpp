/*
 * Runs a piece of work on a thread of its own, then `finish` on the user-interface thread, posted
 * behind the work's own tasks. `running` and `finished` let Wait handle events until `finish` has
 * run. The destructor cancels and waits, so the thread is joined before the object goes.
 */
#include "app/background_export.h"

#include <system_error>
#include <utility>

#include "app/ports.h"

namespace kelvane {

BackgroundExport::BackgroundExport(UiThreadPort& ui)
    : uiThread(ui), self(std::make_shared<BackgroundExport*>(this)) {}

BackgroundExport::~BackgroundExport() {
  Cancel();
  Wait();
}

bool BackgroundExport::Start(std::function<void()> work, std::function<void()> finish) {
  if (running) return false;
  // A thread whose `finish` has already run is still joinable, and assigning over a joinable
  // std::thread terminates the program, so it is joined first.
  if (thread.joinable()) thread.join();
  cancelled = false;
  finished.Reset();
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
  running = true;
  return true;
}

void BackgroundExport::Post(std::function<void()> task) {
  uiThread.Post([owner = std::weak_ptr<BackgroundExport*>(self), task = std::move(task)] {
    if (owner.lock() != nullptr) task();
  });
}

void BackgroundExport::Wait() {
  if (running) uiThread.WaitWhileHandlingEvents(finished);
  if (thread.joinable()) thread.join();
}

}  // namespace kelvane
