// Where the main window goes in a mode: centred at the start, afterwards kept where the clerk
// put it as far as it stays inside the work area.

#include "desktop/window_placement.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

// A work area that does not start at the screen's corner, as beside a task bar on the left.
constexpr ScreenRect kArea{40, 0, 1240, 984};

TEST(WindowPlacement, CentresTruncatingTowardZero) {
  EXPECT_EQ(CentredIn(kArea, 641, 546), (ScreenRect{40 + 299, 219, 641, 546}));
  EXPECT_EQ(CentredIn(kArea, 641, 151), (ScreenRect{339, 416, 641, 151}));
  // Larger than the area: the corner goes out of it, as the division gives.
  EXPECT_EQ(CentredIn({0, 0, 600, 500}, 641, 546), (ScreenRect{-20, -23, 641, 546}));
}

TEST(WindowPlacement, KeepsTheCornerUnlessTheWindowWouldLeaveTheArea) {
  struct Case {
    int left, top, width, height;
    ScreenRect placed;
  };
  const Case cases[] = {
      {100, 100, 641, 546, {100, 100, 641, 546}},   // inside: stays
      {900, 600, 641, 546, {639, 438, 641, 546}},   // past the right and bottom edges: moved in
      {10, -30, 641, 151, {40, 0, 641, 151}},       // left of and above the area: moved in
      {500, 500, 1400, 1100, {40, 0, 1400, 1100}},  // larger than the area: corner in view
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeptInside(kArea, c.left, c.top, c.width, c.height), c.placed)
        << c.left << "," << c.top;
  }
}

}  // namespace
}  // namespace kelvane
