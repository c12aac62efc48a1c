#pragma once

// An exclusive lock that processes take on a file to do one thing at a time: held while the
// object holds it, dropped by the system when the process ends in any way, so a crashed
// holder never blocks the next one. Two objects of one process exclude each other too.

#include <cstdint>
#include <functional>
#include <string>

namespace kelvane {

class FileLock {
 public:
  enum class Result {
    kLocked,  // this object holds the lock now
    kBusy,    // another holder has it
    kFailed,  // the lock file could not be opened or locked; errorText says why
  };

  // The lock file is `path`, made (readable by its owner only) when it is missing; it is
  // left in place afterwards, as removing it could let two holders lock two different files.
  explicit FileLock(std::string path);
  // Releases the lock when it is held.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock if nobody holds it. kLocked again when this object holds it already.
  Result TryLock(std::string* errorText = nullptr);
  // Takes the lock, waiting as long as another holder keeps it.
  Result Lock(std::string* errorText = nullptr);
  // Takes the lock, waiting while another holder keeps it until `giveUp` returns true (asked
  // every few dozen milliseconds): kBusy then. A person's stop ends such a wait.
  Result Lock(std::string* errorText, const std::function<bool()>& giveUp);

 private:
  Result Take(bool wait, std::string* errorText);

  std::string path;
  // The open lock file while it is locked: a descriptor on Linux, a handle on Windows;
  // kNotHeld otherwise.
  static constexpr std::intptr_t kNotHeld = -1;
  std::intptr_t held = kNotHeld;
};

}  // namespace kelvane
