#include "tools/cardioid.h"

#include <cstdlib>

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/cardioid_path.h"
#include "raster/drag.h"
#include "raster/trail.h"

namespace paint16 {

void drawcardiod(int x1, int y1, int colour) {
  // Only the horizontal distance counts: a vertical move redraws the same curve.
  rubber_band(x1, y1, colour, PollColour::kEveryPoll, DragEnd::kCommit,
              [&](int x2, int) { bres_cardiod(x1, y1, std::abs(x2 - x1), colour); });
  showcursor();
}

void bres_cardiod(int x, int y, int r, int colour) {
  setcolor(colour);
  // The cardioid keeps to the target bounds, not the canvas.
  for_each_cardioid_point(x, y, r, TrailPlotter{kTargetBounds, colour});
}

}  // namespace paint16
