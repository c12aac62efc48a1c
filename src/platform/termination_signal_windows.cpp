#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/termination_signal.h"
#include "platform/windows_support.h"

namespace kelvane {
namespace {

std::atomic<int> terminationRequests{0};
int catcherDepth = 0;

// The close of the console window (and the end of the session) ends the process as soon as
// the handler returns, so the handler waits, within the few seconds the system grants, until
// the outermost catcher has gone and the work under way is finished.
std::mutex catching;
std::condition_variable catcherGone;
bool catcherLives = false;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      terminationRequests.fetch_add(1);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      terminationRequests.fetch_add(1);
      std::unique_lock<std::mutex> lock(catching);
      catcherGone.wait_for(lock, std::chrono::milliseconds(4500), [] { return !catcherLives; });
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

TerminationSignalCatcher::TerminationSignalCatcher() {
  if (catcherDepth++ > 0) return;
  terminationRequests.store(0);
  {
    std::lock_guard<std::mutex> lock(catching);
    catcherLives = true;
  }
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TerminationSignalCatcher::~TerminationSignalCatcher() {
  if (--catcherDepth > 0) return;
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  {
    std::lock_guard<std::mutex> lock(catching);
    catcherLives = false;
  }
  catcherGone.notify_all();
}

bool TerminationRequested() { return terminationRequests.load() > 0; }

int TerminationRequests() { return terminationRequests.load(); }

// Console events arrive on a thread of their own, never interrupting another thread's call,
// so there is nothing to block.
TerminationSignalsBlocked::TerminationSignalsBlocked() : previousMask{} {}

TerminationSignalsBlocked::~TerminationSignalsBlocked() = default;

}  // namespace kelvane
