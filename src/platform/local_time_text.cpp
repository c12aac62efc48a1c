#include <cstdio>

#include "platform/local_time.h"

namespace kelvane {

std::string CompactDateText(const LocalTime& time) {
  // Room for any int, so that no value can cut the text short.
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02d%02d", time.year, time.month, time.day);
  return text;
}

std::string TimeStampText(const LocalTime& time) {
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return text;
}

}  // namespace kelvane
