#include "platform/instance_lock.h"
#include "platform/wide_text.h"
#include "platform/windows_support.h"

namespace kelvane {
namespace {

constexpr wchar_t kInstanceName[] = L"Kelvane_DIUD_09DG_POI9_HDUG_P0DG";

// The design's name; a directory (given by tests) adds a mark of its own, so that instances
// of different directories do not meet. Backslashes are not allowed in the name.
std::wstring InstanceName(const std::string& directory) {
  if (directory.empty()) return kInstanceName;
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : directory) hash = (hash ^ c) * 16777619u;
  return std::wstring(kInstanceName) + L"_" + std::to_wstring(hash);
}

}  // namespace

InstanceLock::InstanceLock(std::string directory) : location(std::move(directory)) {}

InstanceLock::~InstanceLock() {
  // Never released while the program runs: the object lives as long as the program. Closing
  // the handle lets the system destroy the mutex once no one else holds it.
  if (held != kNotHeld) ::CloseHandle(reinterpret_cast<HANDLE>(held));
}

bool InstanceLock::Acquire() {
  if (held != kNotHeld) return true;
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, InstanceName(location).c_str());
  const DWORD error = ::GetLastError();
  if (mutex == nullptr) {
    // Access denied: a mutex of the name exists, made by a copy with other rights. Any other
    // failure does not stop the program from running.
    return error != ERROR_ACCESS_DENIED;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return false;
  }
  held = reinterpret_cast<std::intptr_t>(mutex);
  return true;
}

std::string InstanceChannelName(const std::string& directory) {
  return "\\\\.\\pipe\\" + WideToUtf8(InstanceName(directory)).value_or(std::string());
}

}  // namespace kelvane
