#include "tools/cardioid.h"

#include <cstdlib>

#include "platform/graphics.h"
#include "raster/cardioid_path.h"
#include "raster/drag.h"
#include "raster/trail.h"
#include "shell/layout.h"
#include "shell/main_loop.h"
#include "shell/option.h"

namespace paint16 {

int drawcardiod(int x1, int y1, int color) {
  // Only the horizontal distance counts: a vertical move redraws the same curve.
  rubber_band(x1, y1, color, PollColour::kEveryPoll, DragEnd::kCommit,
              [&](int x2, int) { bres_cardiod(x1, y1, std::abs(x2 - x1), color); });
  showcursor();
  return 1;
}

int bres_cardiod(int x, int y, int r, int color) {
  setcolor(color);
  for_each_cardioid_point(x, y, r, [color](int x1, int y1) {
    if (between(x1, y1, kTargetBounds)) record_pixel(x1, y1, color);
  });
  return 1;
}

}  // namespace paint16
