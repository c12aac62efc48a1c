#include "platform/dynamic_library.h"
#include "platform/file_system.h"
#include "platform/library_header.h"
#include "platform/windows_support.h"

namespace kelvane {

DynamicLibrary::~DynamicLibrary() { Unload(); }

namespace {

// The first DLL that the library at `systemPath` imports and that is neither beside it nor
// anywhere the system looks; empty when each is found or the file cannot be read. The system
// only says that some module is missing.
std::string FirstMissingImport(const std::string& systemPath) {
  std::string bytes;
  if (ReadWholeFile(systemPath, &bytes) != ReadResult::kRead) return {};
  const std::string dir = SplitPath(systemPath).dir;
  for (const std::string& dll : ReadLibraryHeader(bytes).imports) {
    // API sets are names the loader resolves, not files.
    if (dll.rfind("api-ms-", 0) == 0 || dll.rfind("ext-ms-", 0) == 0) continue;
    std::optional<std::wstring> beside = WidePath(JoinPath(dir, dll));
    if (beside && ::GetFileAttributesW(beside->c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    std::optional<std::wstring> name = WidePath(dll);
    wchar_t found[MAX_PATH];
    if (name && ::SearchPathW(nullptr, name->c_str(), nullptr, MAX_PATH, found, nullptr) > 0)
      continue;
    return dll;
  }
  return {};
}

}  // namespace

bool DynamicLibrary::Load(const std::string& path) {
  Unload();
  loadError.clear();
  missingDependency.clear();
  // LOAD_WITH_ALTERED_SEARCH_PATH takes the library's directory from a path of backslashes.
  const std::string systemPath = NativeSeparators(path);
  std::optional<std::wstring> widePath = WidePath(systemPath);
  if (!widePath) {
    loadError = "path is not UTF-8";
    return false;
  }
  // The library's own directory is searched for the libraries it needs in turn, and a
  // library that cannot be loaded fails the call instead of showing a box to the user.
  DWORD previousMode = 0;
  ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  handle = ::LoadLibraryExW(widePath->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD error = ::GetLastError();
  ::SetThreadErrorMode(previousMode, nullptr);
  if (handle != nullptr) return true;
  loadError = WindowsErrorText(error);
  if (error == ERROR_MOD_NOT_FOUND) missingDependency = FirstMissingImport(systemPath);
  return false;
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
