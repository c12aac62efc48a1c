#include <algorithm>
#include <atomic>

#include "platform/file_system.h"
#include "platform/wide_text.h"
#include "platform/windows_support.h"

namespace kelvane {
namespace {

bool IsPlainFileName(const std::string& name) {
  // ':' would name a stream of another file.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Creates a temporary file of a name that no other writer, in this or another process, picks
// at the same time. A name left by a dead process of the same id is passed over.
HANDLE CreateTemporaryFile(const std::string& dir, std::wstring* tempPath) {
  for (int attempt = 0;; ++attempt) {
    std::optional<std::wstring> path = WidePath(JoinPath(dir, NextTemporaryFileName()));
    if (!path) {
      ::SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
    *tempPath = *path;
    // No sharing: nobody reads a half-written file.
    HANDLE file = ::CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || attempt == 100) return file;
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return file;
  }
}

// True when the process of that id has ended. A process the system will not tell about
// (another user's) counts as running.
bool ProcessHasEnded(DWORD processId) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  // An ended process whose handle someone still holds keeps its id, and its exit code.
  DWORD exitCode = 0;
  const bool ended = ::GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE;
  ::CloseHandle(process);
  return ended;
}

}  // namespace

std::string NextTemporaryFileName() {
  static std::atomic<unsigned long> counter{0};
  return TemporaryFileName(::GetCurrentProcessId(), counter.fetch_add(1));
}

ReadResult ReadWholeFile(const std::string& path, std::string* bytes) {
  std::optional<std::wstring> widePath = WidePath(path);
  if (!widePath) return ReadResult::kFailed;
  // Every kind of sharing, so that reading never stands in the way of a durable write's
  // rename over the file.
  HANDLE file = ::CreateFileW(widePath->c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::kMissing
                                                                          : ReadResult::kFailed;
  }
  std::string content;
  char buffer[8192];
  ReadResult result = ReadResult::kRead;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      result = ReadResult::kFailed;
      break;
    }
    if (got == 0) break;
    content.append(buffer, got);
  }
  ::CloseHandle(file);
  if (result == ReadResult::kRead) *bytes = std::move(content);
  return result;
}

bool WriteFileWithoutDirectoryFlush(const std::string& dir, const std::string& finalName,
                                    std::string_view bytes, std::string* errorText,
                                    FileAccess /*access: the directory's inherited rules*/) {
  if (dir.empty() || !IsPlainFileName(finalName)) {
    SetWindowsError(errorText, ERROR_INVALID_NAME, JoinPath(dir, finalName));
    return false;
  }
  std::optional<std::wstring> finalPath = WidePath(JoinPath(dir, finalName));
  if (!finalPath) {
    SetWindowsError(errorText, ERROR_INVALID_NAME, JoinPath(dir, finalName));
    return false;
  }
  std::wstring tempPath;
  HANDLE file = CreateTemporaryFile(dir, &tempPath);
  if (file == INVALID_HANDLE_VALUE) {
    SetWindowsError(errorText, ::GetLastError(), dir);
    return false;
  }
  bool ok = WriteAll(file, bytes) && ::FlushFileBuffers(file);
  DWORD error = ::GetLastError();
  if (!::CloseHandle(file) && ok) {
    ok = false;
    error = ::GetLastError();
  }
  // MOVEFILE_WRITE_THROUGH: the call returns once the rename is on the disk, which makes
  // the directory's flush of POSIX unnecessary here.
  if (ok && !::MoveFileExW(tempPath.c_str(), finalPath->c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    error = ::GetLastError();
  }
  if (!ok) {
    ::DeleteFileW(tempPath.c_str());
    SetWindowsError(errorText, error, JoinPath(dir, finalName));
    return false;
  }
  return true;
}

bool FlushDirectory(const std::string& /*dir*/, std::string* /*errorText*/) {
  // Nothing left to do: see the header.
  return true;
}

bool CreateDirectory(const std::string& path) {
  std::optional<std::wstring> widePath = WidePath(path);
  if (path.empty() || !widePath) return false;
  // No flush of the parent: NTFS logs the creation before the write-through rename of any
  // file in the new directory, and flushing the log for the rename flushes it too.
  if (::CreateDirectoryW(widePath->c_str(), nullptr)) return true;
  if (::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const DWORD attributes = ::GetFileAttributesW(widePath->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

size_t RemoveStaleTemporaryFiles(const std::string& dir) {
  std::optional<std::wstring> pattern = WidePath(JoinPath(dir, "*"));
  if (dir.empty() || !pattern) return 0;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(pattern->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  size_t removed = 0;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    std::optional<std::string> name = WideToUtf8(found.cFileName);
    unsigned long owner = 0;
    if (!name || !IsTemporaryFileName(*name, &owner)) continue;
    if (owner == 0 || owner == ::GetCurrentProcessId() || !ProcessHasEnded(owner)) continue;
    std::optional<std::wstring> path = WidePath(JoinPath(dir, *name));
    if (path && ::DeleteFileW(path->c_str())) ++removed;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return removed;
}

}  // namespace kelvane
