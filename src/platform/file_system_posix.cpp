#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/system_error.h"

namespace kelvane {
namespace {

// What went wrong with `path`, for the clerk who reads it.
void SetError(std::string* errorText, int error, const std::string& path) {
  if (errorText != nullptr) *errorText = SystemFailureText(error, path);
}

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Creates a temporary file of a name that no other writer, in this or another process, picks
// at the same time. A name left by a dead process of the same id is passed over.
int CreateTemporaryFile(const std::string& dir, mode_t mode, std::string* tempPath) {
  for (int attempt = 0;; ++attempt) {
    *tempPath = dir + "/" + NextTemporaryFileName();
    int fd = ::open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
  }
}

std::string ParentDirectory(const std::string& path) {
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const size_t slash = parent.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : parent.substr(0, slash);
}

}  // namespace

std::string NextTemporaryFileName() {
  static std::atomic<unsigned long> counter{0};
  return TemporaryFileName(static_cast<unsigned long>(::getpid()), counter.fetch_add(1));
}

ReadResult ReadWholeFile(const std::string& path, std::string* bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  std::string content;
  char buffer[8192];
  ReadResult result = ReadResult::kRead;
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      result = ReadResult::kFailed;
      break;
    }
    content.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  if (result == ReadResult::kRead) *bytes = std::move(content);
  return result;
}

namespace {

// Renames `from` to `to` unless `to` exists, in one step; errno EEXIST when it does.
bool RenameWithoutReplacing(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system without the flag: a hard link, too, is made only under a free name.
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
}

}  // namespace

namespace file_system_detail {

bool WriteThroughTemporaryFile(const std::string& dir, const std::string& finalName,
                               std::string_view bytes, std::string* errorText, FileAccess access,
                               bool replace, bool* nameTaken) {
  if (dir.empty() || !IsPlainFileName(finalName)) {
    SetError(errorText, EINVAL, dir + "/" + finalName);
    return false;
  }
  const std::string finalPath = dir + "/" + finalName;
  const bool ownerOnly = access == FileAccess::kOwnerOnly;
  std::string tempPath;
  int fd = CreateTemporaryFile(dir, ownerOnly ? 0600 : 0666, &tempPath);
  if (fd < 0) {
    SetError(errorText, errno, dir);
    return false;
  }
  bool ok = true;
  if (ownerOnly) {
    // The umask may have taken bits away, never added any; fchmod makes it exact.
    ok = ::fchmod(fd, 0600) == 0;
  } else if (replace) {
    struct stat existing {};
    ok = ::stat(finalPath.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode) ||
         ::fchmod(fd, existing.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !(replace ? ::rename(tempPath.c_str(), finalPath.c_str()) == 0
                      : RenameWithoutReplacing(tempPath.c_str(), finalPath.c_str()))) {
    ok = false;
    error = errno;
    if (nameTaken != nullptr) *nameTaken = !replace && error == EEXIST;
  }
  if (!ok) {
    ::unlink(tempPath.c_str());
    SetError(errorText, error, finalPath);
    return false;
  }
  return true;
}

}  // namespace file_system_detail

bool RemoveFile(const std::string& path, std::string* errorText) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  SetError(errorText, errno, path);
  return false;
}

bool FlushDirectory(const std::string& dir, std::string* errorText) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    SetError(errorText, errno, dir);
    return false;
  }
  // Some file systems cannot flush a directory and say so with EINVAL; the renames have
  // happened all the same.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  ::close(fd);
  if (!synced) SetError(errorText, error, dir);
  return synced;
}

bool RestrictToOwner(const std::string& path, std::string* errorText) {
  if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) == 0) return true;
  SetError(errorText, errno, path);
  return false;
}

bool CreateDirectory(const std::string& path) {
  if (path.empty()) return false;
  // The new entry lies in the parent: without its flush a crash could take the directory,
  // and every file flushed into it, away again.
  if (::mkdir(path.c_str(), 0777) == 0) return FlushDirectory(ParentDirectory(path), nullptr);
  struct stat existing {};
  return errno == EEXIST && ::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode);
}

size_t RemoveStaleTemporaryFiles(const std::string& dir) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return 0;
  const int dirFd = ::dirfd(listing);
  size_t removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    unsigned long owner = 0;
    if (!IsTemporaryFileName(entry->d_name, &owner)) continue;
    // Only ESRCH says the process is gone; EPERM is a live process of another user.
    const pid_t pid = static_cast<pid_t>(owner);
    if (pid <= 0 || static_cast<unsigned long>(pid) != owner) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat file {};
    if (::fstatat(dirFd, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(file.st_mode)) {
      continue;
    }
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

}  // namespace kelvane
