#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kelvane {
namespace {

constexpr const char* kInstanceName = "Kelvane_DIUD_09DG_POI9_HDUG_P0DG";

// The path of the instance's file with `extension` (".lock", ".socket").
std::string InstancePath(const std::string& directory, const std::string& extension) {
  if (!directory.empty()) return directory + "/" + kInstanceName + extension;
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir != nullptr && *runtimeDir != '\0') {
    return std::string(runtimeDir) + "/" + kInstanceName + extension;
  }
  // /tmp is shared by all users, so each gets a name of its own.
  return std::string("/tmp/") + kInstanceName + extension + "-" + std::to_string(::getuid());
}

}  // namespace

InstanceLock::InstanceLock(std::string directory) : location(InstancePath(directory, ".lock")) {}

InstanceLock::~InstanceLock() {
  if (held != kNotHeld) ::close(static_cast<int>(held));
}

bool InstanceLock::Acquire() {
  if (held != kNotHeld) return true;
  // O_NOFOLLOW: in a shared directory a planted symbolic link must not redirect the open.
  int candidate = ::open(location.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (candidate < 0) return true;
  int locked;
  do {
    locked = ::flock(candidate, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(candidate);
    return !heldElsewhere;
  }
  held = candidate;
  return true;
}

std::string InstanceChannelName(const std::string& directory) {
  return InstancePath(directory, ".socket");
}

}  // namespace kelvane
