/*
 * Answers two questions about the running process on each platform: the value of an environment
 * variable, and the directory of the library file holding this code. On Windows the wide API is
 * used and its results are converted to UTF-8; elsewhere getenv and dladdr serve. Anchor supplies
 * an address inside this library for the module lookup.
 */
#include "host.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>

#include <cstdlib>
#endif

#include <filesystem>

namespace kelvane::skpsim {
namespace {

// Something whose address lies inside this library.
void Anchor() {}

}  // namespace

#ifdef _WIN32

namespace {

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  // The first call only measures the UTF-8 size and the second fills the buffer; a failed measure
  // leaves an empty result.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

}  // namespace

// The process's wide environment, so that a directory with Chinese characters arrives whole
// whatever the system's code page.
std::optional<std::string> EnvironmentValue(const char* name) {
  const std::wstring wideName(name, name + std::char_traits<char>::length(name));
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // A buffer that is too small makes the call return the size it needs, terminator included, so
    // the loop resizes and retries. A fitting value returns its length without the terminator,
    // hence the strict comparison. For example, with 64 slots and a 100-character value the call
    // returns 101; the buffer grows to 101, and the retry returns 100.
    if (length < value.size()) {
      value.resize(length);
      return Utf8(value);
    }
    value.resize(length);
  }
}

std::optional<std::string> LibraryDirectory() {
  HMODULE module = nullptr;
  // The handle is taken without adding a reference, so there is nothing to release afterwards.
  if (!::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&Anchor), &module)) {
    return std::nullopt;
  }
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    // A truncated name returns the full buffer size, so an equal length means the name may be cut
    // short. The buffer then doubles, for example from 260 to 520, and the call is tried again.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Utf8(std::filesystem::path(path).parent_path().wstring());
}

#else

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> LibraryDirectory() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&Anchor), &info) == 0 || info.dli_fname == nullptr) {
    return std::nullopt;
  }
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

#endif

}  // namespace kelvane::skpsim
