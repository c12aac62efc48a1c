#include "platform/dynamic_library.h"
#include "platform/windows_support.h"

namespace kelvane {

DynamicLibrary::~DynamicLibrary() { Unload(); }

bool DynamicLibrary::Load(const std::string& path) {
  Unload();
  // LOAD_WITH_ALTERED_SEARCH_PATH takes the library's directory from a path of backslashes.
  std::optional<std::wstring> widePath = WidePath(NativeSeparators(path));
  if (!widePath) return false;
  // The library's own directory is searched for the libraries it needs in turn, and a
  // library that cannot be loaded fails the call instead of showing a box to the user.
  DWORD previousMode = 0;
  ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  handle = ::LoadLibraryExW(widePath->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ::SetThreadErrorMode(previousMode, nullptr);
  return handle != nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), name));
}

void DynamicLibrary::Unload() {
  if (handle == nullptr) return;
  ::FreeLibrary(static_cast<HMODULE>(handle));
  handle = nullptr;
}

}  // namespace kelvane
