#include "platform/local_time.h"

#include <time.h>

namespace kelvane {

LocalTime LocalNow() {
  time_t now = time(nullptr);
  // localtime_r, unlike localtime, keeps no shared buffer that the other thread could
  // overwrite between the call and the read.
  tm parts{};
  localtime_r(&now, &parts);
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace kelvane
