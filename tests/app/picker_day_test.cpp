#include "desktop/picker_day.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvane {
namespace {

LocalTime At(int year, int month, int day, int hour = 9) { return {year, month, day, hour, 0, 0}; }

TEST(PickerDay, AnUntouchedPickerMovesOnToTheNewDayOnlyWhenTheDayHasChanged) {
  struct Case {
    const char* name;
    bool picked;
    std::vector<LocalTime> shownAt;
    std::optional<LocalTime> lastAnswer;
  };
  const std::vector<Case> cases = {
      {"same day, later hour", false, {At(2026, 12, 13, 23)}, std::nullopt},
      {"next day", false, {At(2026, 12, 14, 0)}, LocalTime{2026, 12, 14, 0, 0, 0}},
      {"across the year", false, {At(2027, 1, 2)}, LocalTime{2027, 1, 2, 0, 0, 0}},
      // Once moved, the picker shows that day: showing it again the same day changes nothing.
      {"shown twice on the new day", false, {At(2026, 12, 20), At(2026, 12, 20, 17)}, std::nullopt},
      {"a day further again",
       false,
       {At(2026, 12, 20), At(2026, 12, 21)},
       LocalTime{2026, 12, 21, 0, 0, 0}},
      // The clock set back (the clerk mends a wrong system date) is a new day too.
      {"clock set back", false, {At(2026, 12, 1)}, LocalTime{2026, 12, 1, 0, 0, 0}},
      {"picked by the clerk", true, {At(2027, 3, 1)}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickerDay picker(At(2026, 12, 13, 8));
    if (c.picked) picker.Picked();
    std::optional<LocalTime> answer;
    for (const LocalTime& now : c.shownAt) answer = picker.OnShown(now);
    ASSERT_EQ(answer.has_value(), c.lastAnswer.has_value());
    if (answer) {
      EXPECT_EQ(CompactDateText(*answer), CompactDateText(*c.lastAnswer));
      EXPECT_EQ(TimeStampText(*answer), TimeStampText(*c.lastAnswer));
    }
  }
}

// The window's own settings of a picker raise the same change notice as the clerk's picks; only
// the clerk's keep a picker from moving on.
TEST(QueryPickers, OnlyTheClerksChangesKeepAPickerWhereItIs) {
  using Which = QueryPickers::Which;
  QueryPickers pickers(At(2026, 12, 13));
  std::vector<std::string> shown;
  auto show = [&](Which which, const LocalTime& day) {
    shown.push_back((which == Which::kFrom ? "from " : "to ") + CompactDateText(day));
    pickers.Changed(which);  // the notice the picker raises as the window sets it
  };
  pickers.Set([&] { pickers.Changed(Which::kTo); });
  pickers.OnShown(At(2026, 12, 14), show);
  EXPECT_EQ(shown, (std::vector<std::string>{"from 20261214", "to 20261214"}));

  shown.clear();
  pickers.Changed(Which::kFrom);  // the clerk's pick
  pickers.OnShown(At(2026, 12, 15), show);
  EXPECT_EQ(shown, std::vector<std::string>{"to 20261215"});
}

}  // namespace
}  // namespace kelvane
