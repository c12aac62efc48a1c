#pragma once

// The wall clock as the program shows and stores it: local calendar time, to the second.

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

}  // namespace kelvane
