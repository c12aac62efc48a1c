#pragma once

// Where the main window goes when a mode gives it its size: centred in the desktop's work area
// at the start, and afterwards where the clerk put it, as far as it stays inside the area.
// Both desktop front ends place their window so.

namespace kelvane {

// A rectangle of the screen, in pixels.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool operator==(const ScreenRect&) const = default;
};

// The main window's outer size, frame included, whatever the system's frame measures: the
// same width in both modes, and a height that shows only the mode group in automatic mode.
inline constexpr int kMainWindowWidth = 641;
inline constexpr int kManualWindowHeight = 546;
inline constexpr int kAutomaticWindowHeight = 151;

// A window of width x height centred in `area`, the divisions truncating toward zero.
ScreenRect CentredIn(const ScreenRect& area, int width, int height);

// A window of width x height whose top-left corner was at (left, top): it stays there unless
// the window, and with it the Export button, would reach past the area's right or bottom edge;
// then it moves in just as far as needed. A window larger than the area keeps its top-left
// corner in view.
ScreenRect KeptInside(const ScreenRect& area, int left, int top, int width, int height);

}  // namespace kelvane
