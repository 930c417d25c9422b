/*
 * Hands the drag loop a callback that draws from the fixed press point, then shows the cursor.
 */
#include "tools/line.h"

#include "platform/mouse.h"
#include "raster/bres_line.h"
#include "raster/drag.h"

namespace paint16 {

void drawline(int x1, int y1, int colour) {
  rubber_band(x1, y1, colour, PollColour::kEveryPoll, DragEnd::kCommit,
              [&](int x2, int y2) { bres_line(x1, y1, x2, y2, colour); });
  showcursor();
}

}  // namespace paint16
