#include "tools/line.h"

#include "raster/bres_line.h"
#include "raster/drag.h"
#include "shell/main_loop.h"

namespace paint16 {

int drawline(int x1, int y1, int color) {
  rubber_band(x1, y1, color, PollColour::kEveryPoll, DragEnd::kCommit,
              [&](int x2, int y2) { bres_line(x1, y1, x2, y2, color); });
  showcursor();
  return 1;
}

}  // namespace paint16
