#include "region/clip.h"

#include "platform/graphics.h"
#include "raster/drag.h"
#include "shell/layout.h"
#include "shell/main_loop.h"
#include "shell/option.h"

namespace paint16 {
namespace {

// The frame follows the pointer; it is committed, since the clearing paints
// over all of it.
Rect drag_clip_frame(int x1, int y1, int color) {
  return drag_frame(x1, y1, color, PollColour::kEveryPoll, DragEnd::kCommit, kCanvas);
}

}  // namespace

int inclip(int x1, int y1, int color) {
  const Rect r = drag_clip_frame(x1, y1, color);
  for (int i = r.x1; i <= r.x2; ++i) {
    for (int j = r.y1; j <= r.y2; ++j) putpixel(i, j, WHITE);
  }
  showcursor();
  return 1;
}

int outclip(int x1, int y1, int color) {
  const Rect r = drag_clip_frame(x1, y1, color);
  for (int i = kCanvas.x1; i <= kCanvas.x2; ++i) {
    for (int j = kCanvas.y1; j <= kCanvas.y2; ++j) {
      if (!between(i, j, r)) putpixel(i, j, WHITE);
    }
  }
  setcolor(WHITE);
  rectangle(r.x1, r.y1, r.x2, r.y2);
  showcursor();
  return 1;
}

}  // namespace paint16
