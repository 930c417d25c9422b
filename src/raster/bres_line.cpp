#include "raster/bres_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/layout.h"
#include "platform/graphics.h"
#include "raster/trail.h"

namespace paint16 {
namespace {

// The increments are 16-bit; they hold whole numbers.
std::int16_t to_int16(float v) { return static_cast<std::int16_t>(static_cast<int>(v)); }

}  // namespace

int bres_line(int x1, int y1, int x2, int y2, int colour) {
  setcolor(colour);
  // A segment whose box misses the canvas would step through pixels that all
  // fail the bound test; it sets and records nothing, so it is not stepped.
  if (std::max(x1, x2) < kCanvas.x1 || std::min(x1, x2) > kCanvas.x2 ||
      std::max(y1, y2) < kCanvas.y1 || std::min(y1, y2) > kCanvas.y2)
    return 1;
  const float dx = static_cast<float>(std::abs(x2 - x1));
  const std::int16_t dy = static_cast<std::int16_t>(std::abs(y2 - y1));
  const float slope = dx != 0 ? dy / dx : dy;
  const bool same_sense = (x1 <= x2 && y1 <= y2) || (x1 >= x2 && y1 >= y2);
  const int inc_val = same_sense ? 1 : -1;
  if (slope <= 1) {
    const double p = 2 * dy - dx;
    const auto const1 = static_cast<std::int16_t>(2 * dy);
    const auto const2 = to_int16(2 * (dy - dx));
    slope1(x1, y1, x2, y2, const1, const2, p, inc_val, colour);
  } else {
    const double p = 2 * dx - dy;
    const auto const1 = to_int16(2 * dx);
    const auto const2 = to_int16(2 * (dx - dy));
    slope2(x1, y1, x2, y2, const1, const2, p, inc_val, colour);
  }
  return 1;
}

int slope1(int x1, int y1, int x2, int y2, int const1, int const2, double p, int inc_val, int colour) {
  std::int16_t x, y, x_end;
  if (x1 > x2) {
    x = static_cast<std::int16_t>(x2), y = static_cast<std::int16_t>(y2);
    x_end = static_cast<std::int16_t>(x1);
  } else {
    x = static_cast<std::int16_t>(x1), y = static_cast<std::int16_t>(y1);
    x_end = static_cast<std::int16_t>(x2);
  }
  if (between(x, y, kCanvas)) record_pixel(x, y, colour);
  while (x < x_end) {
    ++x;
    // The minor step looks at the value from before this step's update.
    if (p >= 0) {
      y = static_cast<std::int16_t>(y + inc_val);
      p += const2;
    } else {
      p += const1;
    }
    if (between(x, y, kCanvas)) record_pixel(x, y, colour);
  }
  return 1;
}

int slope2(int x1, int y1, int x2, int y2, int const1, int const2, double p, int inc_val, int colour) {
  std::int16_t x, y, y_end;
  if (y1 > y2) {
    x = static_cast<std::int16_t>(x2), y = static_cast<std::int16_t>(y2);
    y_end = static_cast<std::int16_t>(y1);
  } else {
    x = static_cast<std::int16_t>(x1), y = static_cast<std::int16_t>(y1);
    y_end = static_cast<std::int16_t>(y2);
  }
  if (between(x, y, kCanvas)) record_pixel(x, y, colour);
  while (y < y_end) {
    ++y;
    if (p >= 0) {
      x = static_cast<std::int16_t>(x + inc_val);
      p += const2;
    } else {
      p += const1;
    }
    if (between(x, y, kCanvas)) record_pixel(x, y, colour);
  }
  return 1;
}

}  // namespace paint16
