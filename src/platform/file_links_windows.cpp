/*
 * Both paths are converted from UTF-8 to UTF-16, then each operation is one system call. Neither
 * flushes a directory. Every error is reported against the destination path.
 */
#include "platform/file_links.h"
#include "platform/windows_support.h"

namespace kelvane {
namespace {

bool Fail(std::string* errorText, DWORD error, const std::string& path) {
  SetWindowsError(errorText, error, path);
  return false;
}

}  // namespace

bool LinkFile(const std::string& existing, const std::string& added, std::string* errorText) {
  std::optional<std::wstring> from = WidePath(existing);
  std::optional<std::wstring> to = WidePath(added);
  // A path that does not convert is reported as an invalid name, and the disk is never touched.
  if (!from || !to) return Fail(errorText, ERROR_INVALID_NAME, added);
  // CreateHardLinkW takes the new name first, then the existing file.
  if (!::CreateHardLinkW(to->c_str(), from->c_str(), nullptr)) {
    return Fail(errorText, ::GetLastError(), added);
  }
  return true;
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* errorText) {
  std::optional<std::wstring> source = WidePath(from);
  std::optional<std::wstring> target = WidePath(to);
  if (!source || !target) return Fail(errorText, ERROR_INVALID_NAME, to);
  // Durable when the call returns: see WriteFileDurably.
  if (!::MoveFileExW(source->c_str(), target->c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail(errorText, ::GetLastError(), to);
  }
  return true;
}

}  // namespace kelvane
