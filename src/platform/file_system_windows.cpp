#include <algorithm>
#include <atomic>

#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/wide_text.h"
#include "platform/windows_support.h"

// After windows.h.
#include <sddl.h>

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

// Full control for the administrators and the system, nothing for anyone else, nothing inherited
// from the directory (Program Files lets every local user read). The program runs elevated.
constexpr wchar_t kAdministratorsOnly[] = L"D:P(A;;FA;;;BA)(A;;FA;;;SY)";

// The security descriptor of kAdministratorsOnly, freed when the object goes.
class AdministratorsOnly {
 public:
  AdministratorsOnly() {
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdministratorsOnly,
                                                                SDDL_REVISION_1, &made, nullptr)) {
      error = ::GetLastError();
    }
  }
  ~AdministratorsOnly() {
    if (made != nullptr) ::LocalFree(made);
  }
  AdministratorsOnly(const AdministratorsOnly&) = delete;
  AdministratorsOnly& operator=(const AdministratorsOnly&) = delete;

  // Null when it could not be made; Error() says why.
  PSECURITY_DESCRIPTOR Descriptor() const { return made; }
  DWORD Error() const { return error; }

 private:
  PSECURITY_DESCRIPTOR made = nullptr;
  DWORD error = ERROR_SUCCESS;
};

// Creates a temporary file of a name that no other writer, in this or another process, picks
// at the same time, with `security` (null: the directory's inherited rules). A name left by a
// dead process of the same id is passed over.
HANDLE CreateTemporaryFile(const std::string& dir, std::wstring* tempPath,
                           SECURITY_ATTRIBUTES* security) {
  for (int attempt = 0;; ++attempt) {
    std::optional<std::wstring> path = WidePath(JoinPath(dir, NextTemporaryFileName()));
    if (!path) {
      ::SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
    *tempPath = *path;
    // No sharing: nobody reads a half-written file.
    HANDLE file = ::CreateFileW(path->c_str(), GENERIC_WRITE, 0, security, CREATE_NEW,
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

namespace file_system_detail {

bool WriteThroughTemporaryFile(const std::string& dir, const std::string& finalName,
                               std::string_view bytes, std::string* errorText, FileAccess access,
                               bool replace, bool* nameTaken) {
  if (dir.empty() || !IsPlainFileName(finalName)) {
    SetWindowsError(errorText, ERROR_INVALID_NAME, JoinPath(dir, finalName));
    return false;
  }
  std::optional<std::wstring> finalPath = WidePath(JoinPath(dir, finalName));
  if (!finalPath) {
    SetWindowsError(errorText, ERROR_INVALID_NAME, JoinPath(dir, finalName));
    return false;
  }
  // Given to the temporary file when it is made, so that the content is never readable by
  // more; the rename keeps it.
  const AdministratorsOnly restricted;
  SECURITY_ATTRIBUTES security{sizeof security, restricted.Descriptor(), FALSE};
  const bool ownerOnly = access == FileAccess::kOwnerOnly;
  if (ownerOnly && restricted.Descriptor() == nullptr) {
    SetWindowsError(errorText, restricted.Error(), JoinPath(dir, finalName));
    return false;
  }
  std::wstring tempPath;
  HANDLE file = CreateTemporaryFile(dir, &tempPath, ownerOnly ? &security : nullptr);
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
  // the directory's flush of POSIX unnecessary here. Without MOVEFILE_REPLACE_EXISTING the
  // system refuses a taken name, compared as it compares names (letter case aside).
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (ok && !::MoveFileExW(tempPath.c_str(), finalPath->c_str(), flags)) {
    ok = false;
    error = ::GetLastError();
    if (nameTaken != nullptr) {
      *nameTaken = !replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
    }
  }
  if (!ok) {
    ::DeleteFileW(tempPath.c_str());
    SetWindowsError(errorText, error, JoinPath(dir, finalName));
    return false;
  }
  return true;
}

}  // namespace file_system_detail

bool RemoveFile(const std::string& path, std::string* errorText) {
  std::optional<std::wstring> widePath = WidePath(path);
  if (!widePath) {
    SetWindowsError(errorText, ERROR_INVALID_NAME, path);
    return false;
  }
  if (::DeleteFileW(widePath->c_str())) return true;
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  SetWindowsError(errorText, error, path);
  return false;
}

bool FlushDirectory(const std::string& /*dir*/, std::string* /*errorText*/) {
  // Nothing left to do: see the header.
  return true;
}

// The same bytes written again, as every write of the program leaves the file: one way to the
// file's access rules, which Wine, mapping them onto the Unix mode, keeps as well.
bool RestrictToOwner(const std::string& path, std::string* errorText) {
  std::string content;
  if (ReadWholeFile(path, &content) != ReadResult::kRead) {
    SetWindowsError(errorText, ::GetLastError(), path);
    return false;
  }
  const PathParts parts = SplitPath(path);
  return WriteFileDurably(parts.dir, parts.name, content, errorText, FileAccess::kOwnerOnly);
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
