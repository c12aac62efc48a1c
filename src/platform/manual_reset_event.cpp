#include "platform/manual_reset_event.h"

namespace kelvane {

void ManualResetEvent::Set() {
  // Notify under the lock: a waiter that returns may destroy the event at once, and the
  // notification must not touch it after that.
  std::lock_guard<std::mutex> lock(mutex);
  set = true;
  changed.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex);
  set = false;
}

bool ManualResetEvent::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, timeout, [this] { return set; });
}

bool ManualResetEvent::IsSet() {
  std::lock_guard<std::mutex> lock(mutex);
  return set;
}

}  // namespace kelvane
