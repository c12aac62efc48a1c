#pragma once

// Makes sure only one copy of the program runs for a user: an exclusive lock on a file
// named after the program's instance name, held while the object lives. The system drops
// the lock when the process ends in any way, so a crashed copy never blocks the next one.

#include <string>

namespace kelvane {

class InstanceLock {
 public:
  // The lock file lies in `directory`; when it is empty, in $XDG_RUNTIME_DIR, or in /tmp
  // with the user's id in the name when that variable is not set.
  explicit InstanceLock(std::string directory = {});
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False only when another holder has the lock. When the lock file cannot be opened at
  // all the program is not stopped from running, and the answer is true.
  bool Acquire();

 private:
  std::string path;
  int fd = -1;
};

// The name of a local socket, private to the user, through which a later start can reach the
// copy that holds the lock of the same `directory` (defaults as for InstanceLock): a path
// beside the lock file.
std::string InstanceChannelName(const std::string& directory = {});

}  // namespace kelvane
