#include "app/auto_export_worker.h"

#include <atomic>
#include <system_error>
#include <utility>

#include "app/ports.h"

namespace kelvane {

AutoExportWorker::AutoExportWorker(UiThreadPort& ui, std::chrono::milliseconds wait)
    : uiThread(ui), interval(wait), self(std::make_shared<AutoExportWorker*>(this)) {}

AutoExportWorker::~AutoExportWorker() { Stop(); }

bool AutoExportWorker::Start(std::function<void()> pass) {
  if (workerThread.joinable()) return true;
  // Only for a new worker: a running one may be about to wake on handOverDone, set by an
  // answered request, and resetting it now would leave that worker waiting for good.
  stopWorker.Reset();
  handOverDone.Reset();
  workerEnded.Reset();
  try {
    workerThread = std::thread([this, pass = std::move(pass)] { Run(pass); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void AutoExportWorker::Stop() {
  // stopWorker before handOverDone: a request that wakes on the latter then sees the stop.
  stopWorker.Set();
  handOverDone.Set();
  if (!workerThread.joinable()) return;
  const bool outerStop = stopping;
  stopping = true;
  uiThread.WaitWhileHandlingEvents(workerEnded);
  stopping = outerStop;
  // A stop handled during this wait may have joined the worker already.
  if (workerThread.joinable()) workerThread.join();
}

bool AutoExportWorker::RunOnUiThreadAndWait(std::function<void()> task) {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  handOverDone.Reset();
  // A stop that set handOverDone before the reset above has set stopWorker first.
  if (stopWorker.IsSet()) return false;
  uiThread.Post([owner = std::weak_ptr<AutoExportWorker*>(self), task = std::move(task), ran] {
    std::shared_ptr<AutoExportWorker*> alive = owner.lock();
    // A request that outlived its worker's wait is dropped: nobody reads its answer.
    if (alive == nullptr || (*alive)->stopWorker.IsSet()) return;
    task();
    *ran = true;
    (*alive)->handOverDone.Set();
  });
  while (!handOverDone.Wait(std::chrono::hours(1))) {
  }
  return *ran && !stopWorker.IsSet();
}

void AutoExportWorker::Run(const std::function<void()>& pass) {
  while (!stopWorker.Wait(interval)) pass();
  workerEnded.Set();
}

}  // namespace kelvane
