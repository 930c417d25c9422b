#include "tools/circle.h"

#include <cstdint>
#include <cstdlib>

#include "base/layout.h"
#include "base/session.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/drag.h"
#include "raster/trail.h"
#include "tools/fill_box.h"
#include "ui/indicators.h"

namespace paint16 {

void drawcircle(int x1, int y1, int colour) {
  // Any move redraws, a purely vertical one too, though the radius stays.
  const Point end = rubber_band(x1, y1, colour, PollColour::kEveryPoll, DragEnd::kCommit,
                                [&](int x2, int) { bres_circle(x1, y1, x2, colour); });
  if (session.pattern) {
    const int k = std::abs(end.x - x1);
    if (keeps_clear(kCircleFillBox, x1, y1, k, k)) {
      select_chosen_fill(colour);
      pieslice(x1, y1, 0, 360, k);
    }
  }
  showcursor();
}

void bres_circle(int x1, int y1, int x2, int colour) {
  const int r1 = std::abs(x2 - x1);
  draw_circle(x1, y1, r1, colour);
}

void draw_circle(int x_c, int y_c, int rad, int colour) {
  int x = 0;
  int y = rad;
  std::int16_t p = static_cast<std::int16_t>(3 - 2 * rad);
  while (x < y) {
    plot_cir_pt(x_c, y_c, x, y, colour);
    if (p < 0) {
      p = static_cast<std::int16_t>(p + 4 * x + 6);
    } else {
      p = static_cast<std::int16_t>(p + 4 * (x - y) + 10);
      --y;
    }
    ++x;
  }
  // The loop stops short of the diagonal, so a point exactly on it is plotted here: radius 3
  // visits (0, 3) and (1, 3), then (2, 2). Radius 0 skips the loop and marks just the centre.
  if (x == y) plot_cir_pt(x_c, y_c, x, y, colour);
}

void plot_cir_pt(int x_c, int y_c, int x, int y, int colour) {
  const int px[8] = {x_c + x, x_c - x, x_c + x, x_c - x, x_c + y, x_c - y, x_c + y, x_c - y};
  const int py[8] = {y_c + y, y_c + y, y_c - y, y_c - y, y_c + x, y_c + x, y_c - x, y_c - x};
  const TrailPlotter plot{kCanvas, colour};
  for (int i = 0; i < 8; ++i) plot(px[i], py[i]);
}

}  // namespace paint16
