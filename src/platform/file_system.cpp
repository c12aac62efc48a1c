#include "platform/file_system.h"

#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/paths.h"

namespace kelvane {
namespace {

// The system's text for an error as the C locale words it: plain ASCII, which stands unchanged
// in the program's GBK messages whatever language the desktop's locale would choose.
void SetError(std::string* errorText, int error) {
  if (errorText == nullptr) return;
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  *errorText =
      cLocale != locale_t{} ? ::strerror_l(error, cLocale) : std::generic_category().message(error);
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

// A name no other writer in this or another process picks at the same time, hidden and
// without the final name's extension so that nobody mistakes it for a finished file.
std::string TemporaryName(const std::string& finalName) {
  static std::atomic<unsigned> counter{0};
  return "." + finalName + ".tmp-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1));
}

bool SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot flush a directory and say so with EINVAL; the rename has
  // happened all the same.
  bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

class PosixFileSystem : public FileSystem {
 public:
  bool WriteFileDurably(const std::string& dir, const std::string& finalName,
                        std::string_view bytes, std::string* errorText) override {
    return kelvane::WriteFileDurably(dir, finalName, bytes, errorText);
  }
  bool CreateDirectory(const std::string& path) override { return kelvane::CreateDirectory(path); }
};

}  // namespace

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

bool WriteFileDurably(const std::string& dir, const std::string& finalName, std::string_view bytes,
                      std::string* errorText, unsigned newFileMode) {
  if (dir.empty() || !IsPlainFileName(finalName)) {
    SetError(errorText, EINVAL);
    return false;
  }
  const std::string finalPath = dir + "/" + finalName;
  const std::string tempPath = dir + "/" + TemporaryName(finalName);
  int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  static_cast<mode_t>(newFileMode & 07777));
  if (fd < 0) {
    SetError(errorText, errno);
    return false;
  }
  struct stat existing {};
  bool ok = ::stat(finalPath.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode) ||
            ::fchmod(fd, existing.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(tempPath.c_str());
    SetError(errorText, error);
    return false;
  }
  if (!SyncDirectory(dir)) {
    SetError(errorText, errno);
    return false;
  }
  return true;
}

FileSystem& RealFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace kelvane
