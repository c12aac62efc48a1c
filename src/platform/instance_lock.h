#pragma once

// Makes sure only one copy of the program runs for a user. On Windows the named mutex
// "Kelvane_DIUD_09DG_POI9_HDUG_P0DG" of the user's session, created owned; elsewhere an
// exclusive lock on a file of that name. Either is held while the object lives, and the
// system drops it when the process ends in any way, so a crashed copy never blocks the next.

#include <cstdint>
#include <string>

namespace kelvane {

class InstanceLock {
 public:
  // The lock file lies in `directory`; when it is empty, in $XDG_RUNTIME_DIR, or in /tmp
  // with the user's id in the name when that variable is not set. On Windows an empty
  // `directory` takes the design's mutex name; another (tests give one) adds a mark of the
  // directory to it.
  explicit InstanceLock(std::string directory = {});
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False only when another holder has the lock (on Windows: the mutex exists already). When
  // the lock cannot be made at all the program is not stopped from running, and the answer
  // is true.
  bool Acquire();

 private:
  std::string location;  // the lock file (POSIX) or the directory that marks the name (Windows)
  // The open lock file or the mutex while it is held: a descriptor on POSIX, a handle on
  // Windows; kNotHeld otherwise.
  static constexpr std::intptr_t kNotHeld = -1;
  std::intptr_t held = kNotHeld;
};

// The name of a local channel, private to the user, through which a later start can reach
// the copy that holds the lock of the same `directory` (defaults as for InstanceLock): a
// socket path beside the lock file, or on Windows the named pipe "\\.\pipe\" + the mutex's
// name.
std::string InstanceChannelName(const std::string& directory = {});

}  // namespace kelvane
