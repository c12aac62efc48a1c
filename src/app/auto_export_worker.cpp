#include "app/auto_export_worker.h"

#include <system_error>
#include <utility>

#include "app/ports.h"

namespace kelvane {

AutoExportWorker::AutoExportWorker(UiThreadPort& ui, std::chrono::milliseconds wait)
    : uiThread(ui), interval(wait), handOver(ui) {}

AutoExportWorker::~AutoExportWorker() { Stop(); }

bool AutoExportWorker::Start(std::function<void()> pass) {
  if (workerThread.joinable()) return true;
  // Only for a new worker: a running one may be about to wake on an answered request, and
  // renewing the hand-over now would leave that worker waiting for good.
  stopWorker.Reset();
  handOver.Renew();
  workerEnded.Reset();
  try {
    workerThread = std::thread([this, pass = std::move(pass)] { Run(pass); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void AutoExportWorker::Stop() {
  stopWorker.Set();
  handOver.Release();
  if (!workerThread.joinable()) return;
  const bool outerStop = stopping;
  stopping = true;
  uiThread.WaitWhileHandlingEvents(workerEnded);
  stopping = outerStop;
  // A stop handled during this wait may have joined the worker already.
  if (workerThread.joinable()) workerThread.join();
}

bool AutoExportWorker::RunOnUiThreadAndWait(std::function<void()> task) {
  return handOver.RunAndWait(std::move(task));
}

void AutoExportWorker::Run(const std::function<void()>& pass) {
  while (!stopWorker.Wait(interval)) pass();
  workerEnded.Set();
}

}  // namespace kelvane
