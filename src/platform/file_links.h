#pragma once

// Moving whole files into place under another name, for replacing a file in one step that a
// crash cannot leave half done. Paths as everywhere in the platform layer: UTF-8 on Windows,
// the system's bytes on POSIX.

#include <string>

namespace kelvane {

// Gives the file at `existing` the second name `added` (a hard link: one file, two names), which
// must lie on the same volume. Fails, changing nothing, when `added` names a file already.
bool LinkFile(const std::string& existing, const std::string& added, std::string* errorText);

// Puts the file at `from` in the place of `to`, replacing what `to` named in one step, and makes
// the change durable before it returns. Both lie in the same directory.
bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* errorText);

}  // namespace kelvane
