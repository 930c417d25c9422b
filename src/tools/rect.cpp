#include "tools/rect.h"

#include "base/layout.h"
#include "base/session.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/drag.h"
#include "ui/indicators.h"

namespace paint16 {

void drawrect(int x1, int y1, int colour) {
  const Point end = rubber_band(x1, y1, colour, PollColour::kEveryPoll, DragEnd::kCommit,
                                [&](int x2, int y2) { draw_frame(x1, y1, x2, y2, colour); });
  // The press lies on the canvas already, so only the release is tested.
  if (session.pattern && between(end.x, end.y, kCanvas)) {
    select_chosen_fill(colour);
    bar(x1, y1, end.x, end.y);
  }
  showcursor();
}

}  // namespace paint16
