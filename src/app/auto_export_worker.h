#pragma once

// The life of the automatic worker: its thread, the wait between passes, the stop, and the
// hand-over of a request to the user-interface thread while a pass waits for its answer.
// What a pass does is its owner's; this class only runs it.

#include <chrono>
#include <functional>
#include <thread>

#include "app/ui_hand_over.h"
#include "platform/manual_reset_event.h"

namespace kelvane {

class UiThreadPort;

class AutoExportWorker {
 public:
  // `uiThread` must outlive the object. The worker waits `interval` before each pass.
  AutoExportWorker(UiThreadPort& uiThread, std::chrono::milliseconds interval);
  // Stops a worker still running (without finishing its pass) and waits for it as Stop does.
  ~AutoExportWorker();
  AutoExportWorker(const AutoExportWorker&) = delete;
  AutoExportWorker& operator=(const AutoExportWorker&) = delete;

  // Starts a thread that runs `pass` after each full wait until it is told to stop, unless a
  // worker runs already (which goes on with its own pass). False when no thread could be
  // started.
  bool Start(std::function<void()> pass);

  // On the user-interface thread: releases the worker from its wait or from a request to
  // the user-interface thread, then waits while handling events until it has ended and
  // joins it. A pass under way runs to its end; its owner tells it to export nothing more.
  // Nothing to do without a worker.
  void Stop();

  // True while a Stop waits for the worker; the user-interface thread's own.
  bool Stopping() const { return stopping; }

  // On the worker thread, within a pass: runs `task` on the user-interface thread and waits
  // for it without limit, as a person may take any time over a dialog. False when the worker
  // was told to stop first: the task then does not run, or is no longer waited for (it still
  // runs to its end on the user-interface thread when it had begun).
  bool RunOnUiThreadAndWait(std::function<void()> task);

 private:
  // The thread's routine: a pass after each full wait until stopWorker is set; sets
  // workerEnded last.
  void Run(const std::function<void()>& pass);

  UiThreadPort& uiThread;
  std::chrono::milliseconds interval;

  ManualResetEvent stopWorker;
  ManualResetEvent workerEnded;  // set by the worker as its last step
  UiHandOver handOver;
  std::thread workerThread;
  bool stopping = false;
};

}  // namespace kelvane
