/*
 * Keeps each query date picker's shown day, so that when the window is shown on a later day a
 * picker not marked picked moves to today. QueryPickers ignores change notices caused by its own
 * updates.
 */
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

void QueryPickers::Changed(Which picker) {
  if (!setting) (picker == Which::kFrom ? from : to).Picked();
}

void QueryPickers::Set(const std::function<void()>& set) {
  // While this is true, Changed calls no Picked, so a date set by OnShown is not taken for a
  // person's choice.
  setting = true;
  set();
  setting = false;
}

void QueryPickers::OnShown(const LocalTime& now,
                           const std::function<void(Which, const LocalTime&)>& show) {
  Set([&] {
    for (Which which : {Which::kFrom, Which::kTo}) {
      if (std::optional<LocalTime> today = (which == Which::kFrom ? from : to).OnShown(now)) {
        show(which, *today);
      }
    }
  });
}

}  // namespace kelvane
