/*
 * Rights come from stat and from real opens, each closed at once. A path stat cannot reach leaves
 * every field false and ownerOnly empty.
 */
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_rights.h"
#include "platform/file_system.h"

namespace kelvane {

FileRights CheckFileRights(const std::string& path) {
  FileRights access;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return access;
  access.exists = true;
  access.isDirectory = S_ISDIR(info.st_mode);
  // Only group and others' bits (077) matter: 0600 and 0700 count as owner only, while 0640 does
  // not.
  access.ownerOnly = (info.st_mode & 077) == 0;
  if (access.isDirectory) return access;
  // Opened rather than asked with access(), which the superuser passes whatever the bits say.
  int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  access.readable = reader >= 0;
  if (reader >= 0) ::close(reader);
  int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  access.writable = writer >= 0;
  if (writer >= 0) ::close(writer);
  return access;
}

bool CanCreateFileIn(const std::string& dir, std::string* errorText) {
  const std::string probe = dir + "/" + NextTemporaryFileName();
  // O_EXCL fails on an existing name, so the probe never opens or unlinks a file that was there
  // before.
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errorText != nullptr) *errorText = ::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace kelvane
