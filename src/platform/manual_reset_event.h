#pragma once

// An event that stays set until it is reset: every wait while it is set returns at once.
// Safe to use from any number of threads.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kelvane {

class ManualResetEvent {
 public:
  void Set();
  void Reset();
  // Waits until the event is set or the time-out passes; true when the event is set.
  bool Wait(std::chrono::milliseconds timeout);
  bool IsSet();

 private:
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;
};

}  // namespace kelvane
