// The test the circle and ellipse tools make before they fill.
#pragma once

#include <cstdlib>

#include "base/layout.h"

namespace paint16 {

// Whether the centre (x, y) lies more than kx from both vertical lines of `box`
// and more than ky from both horizontal ones, on either side of each.
inline bool keeps_clear(const Rect& box, int x, int y, int kx, int ky) {
  return std::abs(x - box.x1) > kx && std::abs(box.x2 - x) > kx && std::abs(y - box.y1) > ky &&
         std::abs(box.y2 - y) > ky;
}

}  // namespace paint16
