#pragma once

// What the end-to-end benchmarks share: where their directories lie, and how they turn rounds
// of timings into one figure.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace kelvane {

// $KELVANE_BENCH_DIR, or the temporary directory when it is unset or empty.
inline std::filesystem::path BenchRoot() {
  const char* root = std::getenv("KELVANE_BENCH_DIR");
  return root != nullptr && *root != '\0' ? std::filesystem::path(root)
                                          : std::filesystem::temp_directory_path();
}

using SteadyClock = std::chrono::steady_clock;

inline double Milliseconds(SteadyClock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The middle one of the timings (the upper one of the two middle ones for an even count);
// `values` must not be empty.
inline double Median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace kelvane
