#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace kelvane {

DynamicLibrary::~DynamicLibrary() { Unload(); }

bool DynamicLibrary::Load(const std::string& path) {
  Unload();
  // dlopen takes an empty name for the program itself, whose names are no library's.
  if (path.empty()) return false;
  // Names resolved now, so a library that cannot run fails here rather than at a later
  // call; kept local, so its names never stand in for another library's.
  handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle != nullptr;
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
