#pragma once

// A fresh directory for one test, removed with everything in it when the test ends.

#include <filesystem>
#include <random>
#include <string>

namespace kelvane {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("kelvane-uplog-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory with a trailing "/", as programDir is given.
  std::string Dir() const { return path.string() + "/"; }

 private:
  std::filesystem::path path;
};

}  // namespace kelvane
