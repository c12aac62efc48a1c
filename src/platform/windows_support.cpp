#include "platform/windows_support.h"

#include <vector>

#include "platform/code_page.h"
#include "platform/system_error.h"
#include "platform/wide_text.h"

namespace kelvane {
namespace {

// Below this many characters every API takes the plain form; CreateDirectoryW allows
// MAX_PATH less room for an 8.3 file name in it.
constexpr size_t kPlainPathLimit = MAX_PATH - 12;

}  // namespace

std::optional<std::wstring> WidePath(const std::string& path) {
  std::optional<std::wstring> wide = Utf8ToWide(path);
  if (!wide || wide->find(L'\0') != std::wstring::npos) return std::nullopt;
  if (wide->size() < kPlainPathLimit || wide->starts_with(L"\\\\?\\")) return wide;
  // The extended form takes no relative part, no "." or ".." and no '/': the full path
  // resolves all of them.
  DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::vector<wchar_t> full(needed);
  DWORD length = ::GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  std::wstring absolute(full.data(), length);
  if (absolute.starts_with(L"\\\\?\\") || absolute.starts_with(L"\\\\.\\")) return absolute;
  if (absolute.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

std::string WindowsErrorText(DWORD error) {
  wchar_t* message = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text(message != nullptr ? message : L"", message != nullptr ? length : 0);
  if (message != nullptr) ::LocalFree(message);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  if (!text.empty()) {
    // Code page 936 whatever the system's own: the program's texts are GBK.
    int size = ::WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     "?", nullptr);
    if (size > 0) {
      std::string gbk(static_cast<size_t>(size), '\0');
      ::WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), gbk.data(), size,
                            "?", nullptr);
      return gbk;
    }
  }
  return Gbk("系统错误代码 ") + std::to_string(error);
}

void SetWindowsError(std::string* errorText, DWORD error, const std::string& path) {
  if (errorText != nullptr) *errorText = SystemFailureText(static_cast<int>(error), path);
}

}  // namespace kelvane
