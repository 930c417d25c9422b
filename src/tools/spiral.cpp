#include "tools/spiral.h"

#include <cmath>
#include <cstdlib>

#include "platform/mouse.h"
#include "raster/bres_line.h"
#include "raster/drag.h"

namespace paint16 {

void drawspiral(int x1, int y1, int colour) {
  // No colour per poll: bres_line sets it for every segment.
  rubber_band(x1, y1, colour, PollColour::kNever, DragEnd::kCommit,
              [&](int x2, int) { draw_spiral(x1, y1, std::abs(x2 - x1), colour); });
  showcursor();
}

void draw_spiral(int xc, int yc, int r, int colour) {
  // A quarter is a power of two, so theta stays exact in single precision:
  // sample k lies at angle k/4 and distance k.
  const int a = 4;
  const float dtheta = 1.0f / a;
  float theta = 0;
  int x3 = xc;
  int y3 = yc;
  int xd;
  do {
    const int radius = static_cast<int>(a * theta);
    const double angle = theta;
    const int x4 = static_cast<int>(xc + radius * std::cos(angle));
    const int y4 = static_cast<int>(yc + radius * std::sin(angle));
    xd = std::abs(x4 - xc);
    bres_line(x3, y3, x4, y4, colour);
    x3 = x4;
    y3 = y4;
    theta += dtheta;
  } while (xd < r);
}

}  // namespace paint16
