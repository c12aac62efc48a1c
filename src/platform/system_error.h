#pragma once

// A failure the system reported, in the words a clerk reads: which file or folder, what went
// wrong with it and what to do, in Chinese, with the system's own words kept as a detail.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kelvane {

// The failures users meet, each with its own advice.
enum class SystemFault {
  kNoPermission,  // the user this program runs as may not use it
  kNotFound,      // it, or a folder on its way, does not exist
  kNotDirectory,  // a part of its path is a file where a folder should be
  kDiskFull,      // its disk (or the user's share of it) has no room left
  kReadOnly,      // it lies on a disk that takes no writes
  kInUse,         // another program holds it
  kOther,
};

struct SystemError {
  SystemFault fault = SystemFault::kOther;
  std::string detail;  // GBK: the system's own words, decoded from the encoding it gave them in
};

// The failure of the system's code `code`: an errno value on POSIX, a GetLastError() value on
// Windows.
SystemError DescribeSystemError(int code);

// The failure an error code of the standard library stands for, whichever category it has.
SystemError DescribeSystemError(const std::error_code& code);

// GBK: what went wrong with `path` (UTF-8 on Windows, the system's bytes on POSIX) and what to
// do about it, then "（系统提示：<detail>）" when the detail is not empty.
std::string SystemFailureText(const SystemError& error, const std::string& path);

// The system's own words in a text of SystemFailureText; the whole text when it holds none.
std::string_view SystemWords(std::string_view failureText);

// SystemFailureText of the system's code `code` (as DescribeSystemError) on `path`.
std::string SystemFailureText(int code, const std::string& path);

// The name of the user this program runs as (GBK), as a technician gives it rights; empty
// when the system does not tell.
std::string CurrentUserName();

// A text of the system in the character set `codeset` (as nl_langinfo names it) as GBK;
// nothing when it cannot be decoded from that character set.
std::optional<std::string> SystemTextToGbk(std::string_view text, std::string_view codeset);

}  // namespace kelvane
