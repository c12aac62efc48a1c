#include <vector>

#include "platform/file_system.h"
#include "platform/profile_file_detail.h"
#include "platform/windows_support.h"

namespace kelvane::profile_detail {
namespace {

// The conversions the system's ANSI profile functions make, so that names and values mean
// what they mean to every other program that reads the file with them.
std::wstring AnsiToWide(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int size = static_cast<int>(ansi.size());
  const int length = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), length);
  return wide;
}

std::string WideToAnsi(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(length > 0 ? length : 0), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), length, nullptr, nullptr);
  return ansi;
}

// A default no value can be: a line break ends every value.
constexpr wchar_t kMissing[] = L"\n";

// Writes `bytes` into a new file at `path`, which must not exist yet.
bool CreateWithContent(const std::wstring& path, std::string_view bytes) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      bytes.empty() ||
      (::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
       written == bytes.size());
  return ::CloseHandle(file) && ok;
}

}  // namespace

std::optional<std::string> ReadValue(const std::string& path, std::string_view section,
                                     std::string_view key) {
  std::optional<std::wstring> widePath = WidePath(path);
  if (!widePath) return std::nullopt;
  const std::wstring wideSection = AnsiToWide(section);
  const std::wstring wideKey = AnsiToWide(key);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = ::GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), kMissing,
                                                    buffer.data(), size, widePath->c_str());
    // size - 1 says the value was cut to fit.
    if (length + 1 < size) {
      const std::wstring_view value(buffer.data(), length);
      if (value == kMissing) return std::nullopt;
      return WideToAnsi(value);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The system's writer changes the file in place, where a crash could leave it half written.
// So it works on a copy in the same directory, and the copy's bytes then replace the file in
// one durable step.
bool WriteValue(const std::string& path, std::string_view section, std::string_view key,
                std::string_view value) {
  std::string content;
  const ReadResult before = ReadWholeFile(path, &content);
  if (before == ReadResult::kFailed) return false;
  const size_t separator = path.find_last_of("\\/");
  const std::string dir = separator == std::string::npos ? "." : path.substr(0, separator + 1);
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  const std::string copyPath = JoinPath(dir, NextTemporaryFileName());
  std::optional<std::wstring> copy = WidePath(copyPath);
  if (!copy) return false;
  if (before == ReadResult::kRead && !CreateWithContent(*copy, content)) {
    ::DeleteFileW(copy->c_str());
    return false;
  }
  bool ok = ::WritePrivateProfileStringW(AnsiToWide(section).c_str(), AnsiToWide(key).c_str(),
                                         AnsiToWide(value).c_str(), copy->c_str());
  // All names null: the system writes out whatever it still holds of the file.
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, copy->c_str());
  std::string changed;
  ok = ok && ReadWholeFile(copyPath, &changed) == ReadResult::kRead;
  ::DeleteFileW(copy->c_str());
  return ok && WriteFileDurably(dir, name, changed, nullptr, FileAccess::kOwnerOnly);
}

}  // namespace kelvane::profile_detail
