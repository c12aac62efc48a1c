#pragma once

// The wall clock as the program shows and stores it: local calendar time, to the second, and
// the two ways the program writes it down.

#include <functional>
#include <string>

namespace kelvane {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
};

// The current local date and time. Safe to call from any thread.
LocalTime LocalNow();

// Where a piece of the program takes "now" from: LocalNow, or a fixed time in tests.
using Clock = std::function<LocalTime()>;

// The day as the disk's query and the export file name write it: "YYYYMMDD".
std::string CompactDateText(const LocalTime& time);

// The moment as the upload log and the list show it: "YYYY-MM-DD HH:MM:SS".
std::string TimeStampText(const LocalTime& time);

}  // namespace kelvane
