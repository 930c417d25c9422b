// The cardioid's sequence of points, shared by the palette icon and the tool.
#pragma once

#include <cmath>

namespace paint16 {

// Calls plot(x1, y1) for each point of the cardioid r1 = r(1 + cos th) about
// the pole (x - r, y), th stepping by 1/r while |th| <= 6.343. Each pass plots
// the point computed by the pass before, so the tip (x + r, y) comes twice
// and the last point computed is never plotted. r = 0 counts as r = 1.
template <class Plot>
void for_each_cardioid_point(int x, int y, int r, Plot&& plot) {
  if (r == 0) r = 1;
  const double dt = 1.0 / r;
  int x1 = x + r;
  int y1 = y;
  for (double th = 0; std::fabs(th) <= 6.343; th += dt) {
    const double r1 = r * (1 + std::cos(th));
    plot(x1, y1);
    x1 = static_cast<int>((x - r) + r1 * std::cos(th));
    y1 = static_cast<int>(y + r1 * std::sin(th));
  }
}

}  // namespace paint16
