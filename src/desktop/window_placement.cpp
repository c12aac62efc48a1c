/*
 * Places window rectangles inside a screen area by integer arithmetic.
 */
#include "desktop/window_placement.h"

#include <algorithm>

namespace kelvane {

ScreenRect CentredIn(const ScreenRect& area, int width, int height) {
  return {area.left + (area.width - width) / 2, area.top + (area.height - height) / 2, width,
          height};
}

ScreenRect KeptInside(const ScreenRect& area, int left, int top, int width, int height) {
  // With area left 0 and width 1000, a 641-wide window at 500 moves to min(500, 359) = 359.
  return {std::max(area.left, std::min(left, area.left + area.width - width)),
          std::max(area.top, std::min(top, area.top + area.height - height)), width, height};
}

}  // namespace kelvane
