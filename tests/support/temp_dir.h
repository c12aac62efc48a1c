#pragma once

// Scratch directories for tests and benchmarks, and the few whole-file reads and writes they
// make in them. Free of any test framework, so that benchmarks can use it as well.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_system.h"

namespace kelvane {

// The files of these helpers are named by the program's paths (UTF-8 on Windows, where the
// Windows tests run in folders of Chinese names).

// The bytes of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(FileSystemPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `text` with each "\r\n" as "\n": Windows' profile functions end the lines of set.ini with
// "\r\n", the program's own profile writer elsewhere with "\n", and tests compare both with one
// text.
inline std::string WithLineFeeds(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// Replaces the file's content with `bytes`; false when they could not all be written.
inline bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(FileSystemPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out.good();
}

// The names in a directory, sorted; nothing when the directory cannot be read.
inline std::optional<std::vector<std::string>> SortedNames(const std::string& dir) {
  std::error_code error;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator entry(FileSystemPath(dir), error), end;
       !error && entry != end; entry.increment(error)) {
    names.push_back(PathText(entry->path().filename()));
  }
  if (error) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names;
}

// The names in a directory, sorted and each followed by ";"; "missing" when the directory
// cannot be read.
inline std::string Listing(const std::string& dir) {
  const std::optional<std::vector<std::string>> names = SortedNames(dir);
  if (!names) return "missing";
  std::string listing;
  for (const std::string& name : *names) listing += name + ";";
  return listing;
}

// A fresh directory of its own, removed with everything in it when the object goes.
class TempDir {
 public:
  // Under the system's temporary directory ($TMPDIR, else /tmp). The tests that are about
  // folders of Chinese names make them below it; the Windows suites' program directory and
  // Wine prefix bear such names throughout.
  TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
  // Under `parent`, which is made when it is not there.
  explicit TempDir(const std::filesystem::path& parent) {
    std::random_device random;
    // A name that is taken already is never shared: another is drawn.
    do {
      path = PathText(parent / ("kelvane-" + std::to_string(random()) + std::to_string(random())));
    } while (!std::filesystem::create_directories(FileSystemPath(path)));
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(FileSystemPath(path), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path; }
  // The directory with a trailing "/", as a program directory is given.
  std::string Dir() const { return path + "/"; }
  std::string File(std::string_view name) const { return Dir() + std::string(name); }

  std::string Read(std::string_view name) const { return ReadFile(File(name)); }
  // A text file of the directory with its line ends as "\n" (see WithLineFeeds).
  std::string ReadText(std::string_view name) const { return WithLineFeeds(Read(name)); }
  bool Write(std::string_view name, std::string_view bytes) const {
    return WriteFile(File(name), bytes);
  }
  bool Has(std::string_view name) const {
    return std::filesystem::exists(FileSystemPath(File(name)));
  }
  std::string Listing() const { return kelvane::Listing(path); }

 private:
  std::string path;
};

}  // namespace kelvane
