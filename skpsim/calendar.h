#pragma once

// Calendar dates as the device writes them: eight digits YYYYMMDD.

#include <optional>
#include <string>
#include <string_view>

namespace kelvane::skpsim {

// Today's date in local time.
std::string Today();

// The date `days` after `date` (before it when negative); nothing when `date` is no valid
// YYYYMMDD date.
std::optional<std::string> ShiftDays(std::string_view date, int days);

// True for a text of exactly eight ASCII digits.
bool IsEightDigits(std::string_view text);

}  // namespace kelvane::skpsim
