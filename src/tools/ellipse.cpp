#include "tools/ellipse.h"

#include <cstdlib>

#include "base/layout.h"
#include "base/state.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/drag.h"
#include "raster/trail.h"
#include "tools/fill_box.h"
#include "ui/indicators.h"

namespace paint16 {
namespace {

// An ellipse is filled only when it keeps clear of these four lines.
constexpr Rect kEllipseFillBox{104, 44, 616, 396};
// Added to the doubled pointer distance, so the smallest ellipse never vanishes.
constexpr int kSemiAxisMin = 5;

int doubled(int d) { return 2 * std::abs(d); }

// The decision value lives in single precision: each step is worked out in
// double from the stored value and rounded back when stored.
float advanced(float p, double step) { return static_cast<float>(static_cast<double>(p) + step); }

}  // namespace

int drawellipse(int x1, int y1, int colour) {
  // The drawing colour is left alone: the fill's outline takes whatever it is.
  const Point end = rubber_band(x1, y1, colour, PollColour::kNever, DragEnd::kCommit, [&](int x2, int y2) {
    bres_ellipse(x1, y1, static_cast<float>(doubled(x2 - x1) + kSemiAxisMin),
                 static_cast<float>(doubled(y2 - y1) + kSemiAxisMin), colour);
  });
  if (pattern == 1) {
    const int k = doubled(end.x - x1);
    const int l = doubled(end.y - y1);
    if (keeps_clear(kEllipseFillBox, x1, y1, k, l)) {
      select_chosen_fill(colour);
      sector(x1, y1, 0, 360, k + kSemiAxisMin, l + kSemiAxisMin);
    }
  }
  showcursor();
  return 1;
}

int bres_ellipse(int xc, int yc, float r1, float r2, int colour) {
  const double a = r1;
  const double b = r2;
  const double wx = (b / a) * (b / a);  // weight of a step along x
  const double wy = (a / b) * (a / b);  // weight of a step along y
  if (r1 >= r2) {
    int x = 0;
    int y = static_cast<int>(r2);
    float p = static_cast<float>(2 * wx + (1 - 2 * b));
    while (x < y * a / b + (a - b)) {
      plot_ellipse_points(xc, yc, x, y, colour);
      if (p < 0) {
        p = advanced(p, wx * (4 * x + 6));
      } else {
        p = advanced(p, wx * (4 * x + 6) + 4 * (1 - y));
        --y;
      }
      ++x;
    }
    p = static_cast<float>(2 * wy + (1 - 2 * a));
    x = static_cast<int>(r1);
    for (int y1 = 0; y1 <= y; ++y1) {
      plot_ellipse_points(xc, yc, x, y1, colour);
      if (p < 0) {
        p = advanced(p, wy * (4 * y1 + 6));
      } else {
        p = advanced(p, wy * (4 * y1 + 6) + 4 * (1 - x));
        --x;
      }
    }
  } else {
    int y = 0;
    int x = static_cast<int>(r1);
    float p = static_cast<float>(2 * wy + (1 - 2 * a));
    while (y < x * b / a + (b - a)) {
      plot_ellipse_points(xc, yc, x, y, colour);
      if (p < 0) {
        p = advanced(p, wy * (4 * y + 6));
      } else {
        p = advanced(p, wy * (4 * y + 6) + 4 * (1 - x));
        --x;
      }
      ++y;
    }
    p = static_cast<float>(2 * wx + (1 - 2 * b));
    y = static_cast<int>(r2);
    for (int x1 = 0; x1 <= x; ++x1) {
      plot_ellipse_points(xc, yc, x1, y, colour);
      if (p < 0) {
        p = advanced(p, wx * (4 * x1 + 6));
      } else {
        p = advanced(p, wx * (4 * x1 + 6) + 4 * (1 - y));
        --y;
      }
    }
  }
  return 1;
}

int plot_ellipse_points(int x_c, int y_c, int x, int y, int colour) {
  const int px[4] = {x_c + x, x_c - x, x_c + x, x_c - x};
  const int py[4] = {y_c + y, y_c + y, y_c - y, y_c - y};
  for (int i = 0; i < 4; ++i)
    if (between(px[i], py[i], kCanvas)) record_pixel(px[i], py[i], colour);
  return 1;
}

}  // namespace paint16
