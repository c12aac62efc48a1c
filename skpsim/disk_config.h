#pragma once

// The attached disk as disk.ini describes it, with every text already in GBK.

#include <optional>
#include <string>
#include <vector>

namespace kelvane::skpsim {

inline constexpr const char* kDefaultPassword = "47104710";
inline constexpr int kDefaultTries = 5;
inline constexpr int kDefaultAutoStartDays = 30;

struct DiskConfig {
  std::string number;  // empty: no disk attached
  std::string password = kDefaultPassword;
  int tries = kDefaultTries;
  std::string autoStartDate;
  std::vector<std::string> kinds;
  // Raw replies that stand in for the generated texts and the query's result.
  std::optional<std::string> diskList;
  std::optional<std::string> authText;
  int queryResult = 0;
};

// Reads disk.ini in `dir`. A missing file is a directory without a disk; nothing comes
// back when the file cannot be read, a text has no GBK form, or a number is malformed.
std::optional<DiskConfig> LoadDiskConfig(const std::string& dir);

}  // namespace kelvane::skpsim
