#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <string_view>

#include "platform/file_system.h"
#include "platform/library_header.h"

namespace kelvane {

DynamicLibrary::~DynamicLibrary() { Unload(); }

namespace {

// dlopen names a library it could not open first: "libx.so.1: cannot open shared object
// file: ...". Another name than the file's own is a library the file needs.
std::string MissingLibraryIn(const std::string& error, const std::string& path) {
  static constexpr std::string_view kCannotOpen = ": cannot open shared object file";
  std::size_t end = error.find(kCannotOpen);
  if (end == std::string::npos || end == 0) return {};
  std::string name = error.substr(0, end);
  return name == path ? std::string() : name;
}

}  // namespace

bool DynamicLibrary::Load(const std::string& path) {
  Unload();
  loadError.clear();
  missingDependency.clear();
  // dlopen takes an empty name for the program itself, whose names are no library's.
  if (path.empty()) {
    loadError = "empty path";
    return false;
  }
  // The loader maps a file's segments without comparing them with its size, and a page past
  // the end kills the process when touched: a library cut short is refused unloaded.
  std::string bytes;
  if (ReadWholeFile(path, &bytes) == ReadResult::kRead &&
      ReadLibraryHeader(bytes).format == LibraryHeader::Format::kTruncated) {
    loadError = path + ": file cut short";
    return false;
  }
  // Names resolved now, so a library that cannot run fails here rather than at a later
  // call; kept local, so its names never stand in for another library's.
  handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) return true;
  const char* error = dlerror();
  loadError = error != nullptr ? error : "dlopen failed";
  missingDependency = MissingLibraryIn(loadError, path);
  return false;
}

void* DynamicLibrary::Symbol(const char* name) const {
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void DynamicLibrary::Unload() {
  if (handle == nullptr) return;
  dlclose(handle);
  handle = nullptr;
}

}  // namespace kelvane
