#include "desktop/picker_day.h"

namespace kelvane {
namespace {

LocalTime DayOf(const LocalTime& time) {
  LocalTime day;
  day.year = time.year;
  day.month = time.month;
  day.day = time.day;
  return day;
}

bool SameDay(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

PickerDay::PickerDay(const LocalTime& today) : shown(DayOf(today)) {}

std::optional<LocalTime> PickerDay::OnShown(const LocalTime& now) {
  if (picked || SameDay(shown, now)) return std::nullopt;
  shown = DayOf(now);
  return shown;
}

}  // namespace kelvane
