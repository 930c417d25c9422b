#include "tools/rect.h"

#include "platform/graphics.h"
#include "raster/drag.h"
#include "shell/layout.h"
#include "shell/main_loop.h"
#include "shell/option.h"
#include "shell/state.h"

namespace paint16 {

int drawrect(int x1, int y1, int color) {
  const Point end = rubber_band(x1, y1, color, PollColour::kEveryPoll, DragEnd::kCommit,
                                [&](int x2, int y2) { draw_frame(x1, y1, x2, y2, color); });
  // The press lies on the canvas already, so only the release is tested.
  if (pattern == 1 && between(end.x, end.y, kCanvas)) {
    select_chosen_fill(color);
    bar(x1, y1, end.x, end.y);
  }
  showcursor();
  return 1;
}

}  // namespace paint16
