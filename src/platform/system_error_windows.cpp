/*
 * Maps Windows GetLastError codes onto SystemFault and names the current user for the shared
 * failure texts in system_error.cpp. The system's words come from WindowsErrorText, and the user
 * name goes from UTF-16 through UTF-8 to GBK.
 */
#include <vector>

#include "platform/code_page.h"
#include "platform/system_error.h"
#include "platform/wide_text.h"
#include "platform/windows_support.h"

namespace kelvane {
namespace {

// Several network and drive errors count as not found, because each asks the user to check that
// the path exists.
SystemFault FaultOf(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
      return SystemFault::kNoPermission;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return SystemFault::kNotFound;
    case ERROR_DIRECTORY:
      return SystemFault::kNotDirectory;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return SystemFault::kDiskFull;
    case ERROR_WRITE_PROTECT:
      return SystemFault::kReadOnly;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
      return SystemFault::kInUse;
    default:
      return SystemFault::kOther;
  }
}

}  // namespace

// The system's words come as UTF-16 and reach GBK through WindowsErrorText, never through
// the ANSI code page, which need not be 936.
SystemError DescribeSystemError(int code) {
  return {FaultOf(static_cast<DWORD>(code)), WindowsErrorText(static_cast<DWORD>(code))};
}

std::string CurrentUserName() {
  wchar_t name[257];
  DWORD size = static_cast<DWORD>(std::size(name));
  // On success GetUserNameW sets size to the length including the terminating null, so size - 1
  // drops it.
  if (!::GetUserNameW(name, &size) || size == 0) return {};
  std::optional<std::string> utf8 = WideToUtf8(std::wstring(name, size - 1));
  // A name that cannot be converted gives an empty string, and UserWords then writes the generic
  // words.
  return utf8 ? Utf8ToGbk(*utf8).value_or(std::string()) : std::string();
}

}  // namespace kelvane
