/*
 * Reads the current local time from the system and copies its fields into LocalTime.
 */
#include "platform/local_time.h"
#include "platform/windows_support.h"

namespace kelvane {

LocalTime LocalNow() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace kelvane
