#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.h"
#include "platform/system_error.h"

namespace kelvane {

FileLock::FileLock(std::string lockPath) : path(std::move(lockPath)) {}

FileLock::~FileLock() {
  if (held != kNotHeld) ::close(static_cast<int>(held));
}

FileLock::Result FileLock::TryLock(std::string* errorText) { return Take(false, errorText); }

FileLock::Result FileLock::Lock(std::string* errorText) { return Take(true, errorText); }

FileLock::Result FileLock::Take(bool wait, std::string* errorText) {
  if (held != kNotHeld) return Result::kLocked;
  // O_NOFOLLOW: a planted symbolic link must not redirect the open.
  int candidate = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (candidate < 0) {
    if (errorText != nullptr) *errorText = SystemFailureText(errno, path);
    return Result::kFailed;
  }
  // flock locks belong to the open file, so another open of the same file in this process
  // is excluded as another process is.
  int locked;
  do {
    locked = ::flock(candidate, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(candidate);
    if (error == EWOULDBLOCK) return Result::kBusy;
    if (errorText != nullptr) *errorText = SystemFailureText(error, path);
    return Result::kFailed;
  }
  held = candidate;
  return Result::kLocked;
}

}  // namespace kelvane
