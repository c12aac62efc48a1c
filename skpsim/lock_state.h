#pragma once

// The disk's count of wrong passwords since the last right one. It lives in state.ini in
// the disk directory, so a lock outlives the process that caused it.

#include <optional>
#include <string>

namespace kelvane::skpsim {

// The count; 0 when there is no state file, nothing when the file cannot be read or
// holds no count.
std::optional<int> ReadFailures(const std::string& dir);

// Stores the count, replacing the file atomically; a count of 0 removes the file.
bool WriteFailures(const std::string& dir, int failures);

}  // namespace kelvane::skpsim
