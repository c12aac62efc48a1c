#include "platform/autostart.h"
#include "platform/wide_text.h"
#include "platform/windows_support.h"

namespace kelvane {

bool WriteAutostartEntry(const std::string& executablePath) {
  std::optional<std::wstring> path = Utf8ToWide(executablePath);
  if (!path || path->empty()) return false;
  HKEY run = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_SET_VALUE, &run) != ERROR_SUCCESS) {
    return false;
  }
  // The size counts the terminating zero, so that readers find a complete string.
  const DWORD size = static_cast<DWORD>((path->size() + 1) * sizeof(wchar_t));
  const bool written =
      ::RegSetValueExW(run, L"Kelvane", 0, REG_SZ, reinterpret_cast<const BYTE*>(path->c_str()),
                       size) == ERROR_SUCCESS;
  ::RegCloseKey(run);
  return written;
}

AutostartState ReadAutostartState(const std::string& executablePath, std::string* entryText) {
  entryText->clear();
  wchar_t value[4096];
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                     L"Kelvane", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return AutostartState::kMissing;
  }
  *entryText = WideToUtf8(value).value_or("");
  std::optional<std::wstring> path = Utf8ToWide(executablePath);
  return path && ::lstrcmpiW(path->c_str(), value) == 0 ? AutostartState::kThisProgram
                                                        : AutostartState::kOtherProgram;
}

}  // namespace kelvane
