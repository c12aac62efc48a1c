#pragma once

// Environment variables that tests set for the code under test, on Linux and on Windows.

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include "platform/wide_text.h"
#endif

namespace kelvane {

// Sets `name` to `value` for this process and the programs it starts. On Windows `value` is
// UTF-8 (a path of Chinese characters arrives whole), and an empty value removes the variable,
// which every reader here takes the same way.
inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  const std::string asciiName(name);
  ::_wputenv_s(std::wstring(asciiName.begin(), asciiName.end()).c_str(),
               Utf8ToWide(value).value_or(std::wstring()).c_str());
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
