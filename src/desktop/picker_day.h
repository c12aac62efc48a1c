#pragma once

// A date picker of the query form shows today until the clerk picks a day, also in a program
// that lives in the notification area for weeks: a picker the clerk has not touched moves on to
// the new day when the window is shown again. Both desktop windows keep one per picker.

#include <functional>
#include <optional>

#include "platform/local_time.h"

namespace kelvane {

class PickerDay {
 public:
  // The picker shows `today`, and the clerk has not touched it.
  explicit PickerDay(const LocalTime& today);

  // The clerk picked a day: from now on the picker keeps what the clerk chose.
  void Picked() { picked = true; }
  bool WasPicked() const { return picked; }

  // The window is shown at `now`: the day the picker must show from now on, or nothing when
  // it stays as it is (the clerk picked its day, or it shows today already).
  std::optional<LocalTime> OnShown(const LocalTime& now);

 private:
  LocalTime shown;  // the day last set, the hour and after left at zero
  bool picked = false;
};

// The query form's two pickers, "从" and "至", as both desktop windows keep them: a PickerDay
// each, and the window's own changes told apart from the clerk's.
class QueryPickers {
 public:
  enum class Which { kFrom, kTo };

  // Both pickers show `today`.
  explicit QueryPickers(const LocalTime& today) : from(today), to(today) {}

  // A picker's date changed: the clerk picked it, unless the window is setting it (Set).
  void Changed(Which picker);
  // Runs `set`, which changes pickers for the window: the changes it causes are not the clerk's.
  void Set(const std::function<void()>& set);
  // The window is shown at `now`: `show` sets each picker that must move on to its new day
  // (PickerDay::OnShown), as Set does.
  void OnShown(const LocalTime& now, const std::function<void(Which, const LocalTime&)>& show);

 private:
  PickerDay from;
  PickerDay to;
  bool setting = false;
};

}  // namespace kelvane
