#include "platform/file_lock.h"

#include <chrono>
#include <thread>

namespace kelvane {

FileLock::Result FileLock::Lock(std::string* errorText, const std::function<bool()>& giveUp) {
  // Polled: a blocking wait of the system could not be ended from another thread.
  constexpr std::chrono::milliseconds kRetryInterval(50);
  for (;;) {
    const Result result = TryLock(errorText);
    if (result != Result::kBusy || giveUp()) return result;
    std::this_thread::sleep_for(kRetryInterval);
  }
}

}  // namespace kelvane
