/*
 * Implements termination signals on POSIX with a depth-counted handler and per-thread masks. The
 * outermost catcher installs OnTerminationSignal for SIGINT and SIGTERM and saves the earlier
 * actions, and the last one to go restores them. The handler only counts in a lock-free atomic,
 * which the query functions read. TerminationSignalsBlocked blocks both signals in the calling
 * thread and its later children and puts back the saved mask when it goes.
 */
#include "platform/termination_signal.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <iterator>

namespace kelvane {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// Lock-free, so that the handler may count.
std::atomic<int> terminationRequests{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Filled only by the outermost catcher, which is why catchers must nest on a single thread.
struct sigaction previousActions[std::size(kSignals)];
// A plain int, so every catcher must be made and destroyed on the same thread.
int catcherDepth = 0;

void OnTerminationSignal(int) { terminationRequests.fetch_add(1); }

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

TerminationSignalCatcher::TerminationSignalCatcher() {
  // Inner catchers neither reset the count nor replace the handler.
  if (catcherDepth++ > 0) return;
  terminationRequests.store(0);
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of the terminal has to end when the user asks to stop.
  action.sa_flags = 0;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    // The same index ties each saved action to its signal for the restore.
    sigaction(kSignals[i], &action, &previousActions[i]);
  }
}

TerminationSignalCatcher::~TerminationSignalCatcher() {
  if (--catcherDepth > 0) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &previousActions[i], nullptr);
  }
}

bool TerminationRequested() { return terminationRequests.load() > 0; }

int TerminationRequests() { return terminationRequests.load(); }

TerminationSignalsBlocked::TerminationSignalsBlocked() {
  static_assert(sizeof(sigset_t) <= sizeof(previousMask));
  sigset_t set = TerminationSet();
  sigset_t previous;
  // The previous mask belongs to this thread, and threads started while it is set inherit the
  // blocked set.
  pthread_sigmask(SIG_BLOCK, &set, &previous);
  // Copied into the opaque buffer; the static_assert above guarantees that it fits.
  std::memcpy(previousMask, &previous, sizeof previous);
}

TerminationSignalsBlocked::~TerminationSignalsBlocked() {
  sigset_t previous;
  std::memcpy(&previous, previousMask, sizeof previous);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace kelvane
