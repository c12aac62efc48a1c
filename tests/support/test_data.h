#pragma once

// The files the tests compare against, under tests/data.

#include <cstdlib>
#include <string>

namespace kelvane {

// The path of tests/data/`relative`: the test runner names the folder in KELVANE_TEST_DATA; a
// test program started by hand from the source tree finds it without.
inline std::string TestDataFile(const std::string& relative) {
  const char* data = std::getenv("KELVANE_TEST_DATA");
  return std::string(data != nullptr ? data : "tests/data") + "/" + relative;
}

}  // namespace kelvane
