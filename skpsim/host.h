#pragma once

// What the stand-in asks of the operating system about where it runs: the only OS-specific
// code of the device library. Paths are UTF-8, as the platform layer's file functions take
// them.

#include <optional>
#include <string>

namespace kelvane::skpsim {

// The value of the environment variable `name`; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// The directory of the library file this code was loaded from; nothing when the system
// cannot tell.
std::optional<std::string> LibraryDirectory();

}  // namespace kelvane::skpsim
