#pragma once

// A shared library loaded at run time by its full path, with its names resolved at load
// time and kept to itself, and unloaded when the object goes.

#include <string>

namespace kelvane {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads the library at `path`, unloading any library loaded before. False when it cannot
  // be loaded; LoadError and MissingDependency then say why. A file whose headers say it is cut
  // short is refused without being loaded.
  bool Load(const std::string& path);

  // The system's words (GBK) for the last failed Load; empty after a success.
  const std::string& LoadError() const { return loadError; }
  // The library that the file of the last failed Load needs and that cannot be found, as the
  // file names it; empty when that was not the reason or the system does not tell.
  const std::string& MissingDependency() const { return missingDependency; }

  // The address of the exported name, or null when it is missing or nothing is loaded.
  void* Symbol(const char* name) const;

  // Unloads the library; every address it handed out is then invalid. Nothing happens when
  // nothing is loaded.
  void Unload();

 private:
  void* handle = nullptr;
  std::string loadError;
  std::string missingDependency;
};

}  // namespace kelvane
