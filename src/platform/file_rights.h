#pragma once

// What a user may do with a file or directory, asked without changing it: for a report of the
// program's surroundings.

#include <optional>
#include <string>

namespace kelvane {

struct FileRights {
  bool exists = false;
  bool isDirectory = false;
  bool readable = false;  // a file that can be opened for reading
  bool writable = false;  // a file that can be opened for writing
  // True when nobody but the owner may read or write it (POSIX permission bits); nothing
  // where the system keeps such rights otherwise (Windows).
  std::optional<bool> ownerOnly;
};

// How the file at `path` may be used. A directory is neither readable nor writable here.
FileRights CheckFileRights(const std::string& path);

// True when a new file can be made in the directory `dir`: one is created there and removed
// at once. `errorText` (GBK) says why not.
bool CanCreateFileIn(const std::string& dir, std::string* errorText);

}  // namespace kelvane
