/*
 * Works on dates as eight-digit "YYYYMMDD" text. Today formats the local clock this way. ShiftDays
 * parses such text, moves it by whole days through the chrono civil calendar and formats it back.
 * It refuses text that is not eight digits, dates that do not exist, and results outside years 0
 * to 9999.
 */
#include "calendar.h"

#include <chrono>
#include <cstdio>

#include "platform/local_time.h"

namespace kelvane::skpsim {
namespace {

std::string Format(int year, unsigned month, unsigned day) {
  char text[16];
  // Each part is zero-padded, so year 2024, month 3, day 1 gives "20240301".
  std::snprintf(text, sizeof text, "%04d%02u%02u", year, month, day);
  return text;
}

}  // namespace

std::string Today() { return CompactDateText(LocalNow()); }

std::optional<std::string> ShiftDays(std::string_view date, int days) {
  // The digits are checked first, so the lambda below can subtract '0' from each character with no
  // further guard.
  if (!IsEightDigits(date)) return std::nullopt;
  auto number = [&](size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (date[i] - '0');
    return value;
  };
  using namespace std::chrono;
  year_month_day start{year{number(0, 4)}, month{static_cast<unsigned>(number(4, 2))},
                       day{static_cast<unsigned>(number(6, 2))}};
  // ok() rejects well-formed text for a day that does not exist, such as "20230230".
  if (!start.ok()) return std::nullopt;
  // The arithmetic runs on a day count, so month and year boundaries come out right: "20240228"
  // plus 2 days gives 2024-02-29, then 2024-03-01, formatted as "20240301".
  year_month_day shifted{sys_days{start} + std::chrono::days{days}};
  // Keeping the year within 0..9999 keeps the result eight digits; a negative year would print
  // with a sign.
  if (!shifted.ok() || int(shifted.year()) < 0 || int(shifted.year()) > 9999) return std::nullopt;
  return Format(int(shifted.year()), unsigned(shifted.month()), unsigned(shifted.day()));
}

bool IsEightDigits(std::string_view text) {
  if (text.size() != 8) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace kelvane::skpsim
