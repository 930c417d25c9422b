#include "tools/ellipse.h"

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
namespace {

// Added to the doubled pointer distance, so the smallest ellipse never vanishes.
constexpr int kSemiAxisMin = 5;

int doubled(int d) { return 2 * std::abs(d); }

// The decision value lives in single precision: each step is worked out in
// double from the stored value and rounded back when stored.
float advanced(float p, double step) { return static_cast<float>(static_cast<double>(p) + step); }

// Advances the decision value p by a step at offset k with weight w. True
// when the curve turns inward there: the step then also counts `inner`, the
// offset across, which the caller takes one nearer the centre.
bool steps_inward(float& p, double w, int k, int inner) {
  if (p < 0) {
    p = advanced(p, w * (4 * k + 6));
    return false;
  }
  p = advanced(p, w * (4 * k + 6) + 4 * (1 - inner));
  return true;
}

// One quadrant of the ellipse with the semi-axis `longer` along one axis and
// `shorter` across it, as offsets plot(along, across) from the centre. The
// first region starts at the end of the shorter semi-axis and steps along;
// the second starts at the end of the longer one and steps across, up to
// and including the offset where the first region stopped.
template <class Plot>
void walk_quadrant(float longer, float shorter, Plot plot) {
  const double a = longer;
  const double b = shorter;
  const double w_along = (b / a) * (b / a);  // weight of a step along
  const double w_across = (a / b) * (a / b);  // weight of a step across
  int along = 0;
  int across = static_cast<int>(shorter);
  float p = static_cast<float>(2 * w_along + (1 - 2 * b));
  while (along < across * a / b + (a - b)) {
    plot(along, across);
    if (steps_inward(p, w_along, along, across)) --across;
    ++along;
  }
  p = static_cast<float>(2 * w_across + (1 - 2 * a));
  along = static_cast<int>(longer);
  for (int across2 = 0; across2 <= across; ++across2) {
    plot(along, across2);
    if (steps_inward(p, w_across, across2, along)) --along;
  }
}

}  // namespace

void drawellipse(int x1, int y1, int colour) {
  // The drawing colour is left alone: the fill's outline takes whatever it is.
  const Point end = rubber_band(x1, y1, colour, PollColour::kNever, DragEnd::kCommit, [&](int x2, int y2) {
    bres_ellipse(x1, y1, static_cast<float>(doubled(x2 - x1) + kSemiAxisMin),
                 static_cast<float>(doubled(y2 - y1) + kSemiAxisMin), colour);
  });
  if (session.pattern) {
    const int k = doubled(end.x - x1);
    const int l = doubled(end.y - y1);
    if (keeps_clear(kEllipseFillBox, x1, y1, k, l)) {
      select_chosen_fill(colour);
      sector(x1, y1, 0, 360, k + kSemiAxisMin, l + kSemiAxisMin);
    }
  }
  showcursor();
}

void bres_ellipse(int xc, int yc, float r1, float r2, int colour) {
  if (r1 >= r2) {
    walk_quadrant(r1, r2, [&](int along, int across) { plot_ellipse_points(xc, yc, along, across, colour); });
  } else {
    walk_quadrant(r2, r1, [&](int along, int across) { plot_ellipse_points(xc, yc, across, along, colour); });
  }
}

void plot_ellipse_points(int x_c, int y_c, int x, int y, int colour) {
  const int px[4] = {x_c + x, x_c - x, x_c + x, x_c - x};
  const int py[4] = {y_c + y, y_c + y, y_c - y, y_c - y};
  const TrailPlotter plot{kCanvas, colour};
  for (int i = 0; i < 4; ++i) plot(px[i], py[i]);
}

}  // namespace paint16
