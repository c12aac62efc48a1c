/*
 * Rights come from GetFileAttributesW and from trial opens of the existing file, and a directory
 * is probed with a file that is deleted on close. A path that does not convert to UTF-16 counts as
 * missing.
 */
#include "platform/file_rights.h"
#include "platform/file_system.h"
#include "platform/windows_support.h"

namespace kelvane {
namespace {

// Every sharing mode is allowed, so a file another process holds open does not look unusable.
// OPEN_EXISTING never creates it.
bool Opens(const std::wstring& path, DWORD access) {
  HANDLE file =
      ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

}  // namespace

FileRights CheckFileRights(const std::string& path) {
  FileRights access;
  std::optional<std::wstring> wide = WidePath(path);
  if (!wide) return access;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return access;
  access.exists = true;
  access.isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (access.isDirectory) return access;
  access.readable = Opens(*wide, GENERIC_READ);
  // A read-only file is never writable here, and the open is not even tried.
  access.writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0 && Opens(*wide, GENERIC_WRITE);
  return access;
}

bool CanCreateFileIn(const std::string& dir, std::string* errorText) {
  std::optional<std::wstring> probe = WidePath(JoinPath(dir, NextTemporaryFileName()));
  if (!probe) {
    if (errorText != nullptr) *errorText = "path is not UTF-8";
    return false;
  }
  // Gone again when the handle closes.
  HANDLE file = ::CreateFileW(probe->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // CREATE_NEW fails on an existing name, so the probe never takes over a file that was already
  // there.
  if (file == INVALID_HANDLE_VALUE) {
    SetWindowsError(errorText, ::GetLastError(), dir);
    return false;
  }
  ::CloseHandle(file);
  return true;
}

}  // namespace kelvane
