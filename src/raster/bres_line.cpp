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

// The start value and increments of the decision value for a segment that
// runs `major` pixels along one axis and `minor` along the other.
struct Decision {
  double p;
  int const1, const2;
};
Decision decision_for(float major, float minor) {
  return {2 * minor - major, to_int16(2 * minor), to_int16(2 * (minor - major))};
}

// One pixel a step along the major axis a, from the end with the smaller a;
// the minor axis b moves by inc_val when the decision value from before the
// step is not negative. `x_major` says which screen axis a is.
template <bool x_major>
void step_along(int a1, int b1, int a2, int b2, int const1, int const2, double p, int inc_val,
                const TrailPlotter& plot_at) {
  std::int16_t a, b, a_end;
  if (a1 > a2) {
    a = static_cast<std::int16_t>(a2), b = static_cast<std::int16_t>(b2);
    a_end = static_cast<std::int16_t>(a1);
  } else {
    a = static_cast<std::int16_t>(a1), b = static_cast<std::int16_t>(b1);
    a_end = static_cast<std::int16_t>(a2);
  }
  const auto plot = [&] { plot_at(x_major ? a : b, x_major ? b : a); };
  plot();
  while (a < a_end) {
    ++a;
    if (p >= 0) {
      b = static_cast<std::int16_t>(b + inc_val);
      p += const2;
    } else {
      p += const1;
    }
    plot();
  }
}

// Lines are clipped to the canvas bounds.
TrailPlotter line_plotter(int colour) { return {kCanvas, colour}; }

}  // namespace

void bres_line(int x1, int y1, int x2, int y2, int colour) {
  setcolor(colour);
  // A segment whose box misses the bounds would step through pixels that all
  // fail the bound test; it sets and records nothing, so it is not stepped.
  const Rect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  if (box.intersected(line_plotter(colour).bounds).empty()) return;
  const float dx = static_cast<float>(std::abs(x2 - x1));
  const std::int16_t dy = static_cast<std::int16_t>(std::abs(y2 - y1));
  const float slope = dx != 0 ? dy / dx : dy;
  const bool same_sense = (x1 <= x2 && y1 <= y2) || (x1 >= x2 && y1 >= y2);
  const int inc_val = same_sense ? 1 : -1;
  const bool x_major = slope <= 1;
  const Decision d = x_major ? decision_for(dx, dy) : decision_for(dy, dx);
  (x_major ? slope1 : slope2)(x1, y1, x2, y2, d.const1, d.const2, d.p, inc_val, colour);
}

void slope1(int x1, int y1, int x2, int y2, int const1, int const2, double p, int inc_val, int colour) {
  step_along<true>(x1, y1, x2, y2, const1, const2, p, inc_val, line_plotter(colour));
}

void slope2(int x1, int y1, int x2, int y2, int const1, int const2, double p, int inc_val, int colour) {
  step_along<false>(y1, x1, y2, x2, const1, const2, p, inc_val, line_plotter(colour));
}

}  // namespace paint16
