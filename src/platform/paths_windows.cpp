/*
 * Windows versions of the path lookups: the executable's path from its module file name, its
 * directory, the home directory from USERPROFILE, and a fixed export directory. Wide system text
 * is converted to UTF-8, and a failed conversion gives an empty string.
 */
#include <vector>

#include "platform/paths.h"
#include "platform/wide_text.h"
#include "platform/windows_support.h"

namespace kelvane {

std::string ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A result that fills the buffer has been cut short.
    if (length < buffer.size()) {
      return WideToUtf8(std::wstring_view(buffer.data(), length)).value_or(std::string());
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string ProgramDir() {
  std::string path = ExecutablePath();
  size_t backslash = path.rfind('\\');
  if (backslash == std::string::npos) return {};
  return path.substr(0, backslash + 1);
}

std::string HomeDir() {
  // Called without a buffer, it returns the size needed including the zero. A second result of
  // that size or more means the value changed between the calls.
  const DWORD size = ::GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
  if (size == 0) return {};
  std::vector<wchar_t> buffer(size);
  const DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", buffer.data(), size);
  if (length == 0 || length >= size) return {};
  return WideToUtf8(std::wstring_view(buffer.data(), length)).value_or(std::string());
}

std::string OutputDir() { return "c:\\OutPutFile"; }

}  // namespace kelvane
