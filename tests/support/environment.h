#pragma once

// Environment variables that tests set for the code under test, on Linux and on Windows.

#include <cstdlib>
#include <string>

namespace kelvane {

// Sets `name` to `value` for this process and the programs it starts. On Windows an empty
// value removes the variable, which every reader here takes the same way.
inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetEnvironment(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

}  // namespace kelvane
