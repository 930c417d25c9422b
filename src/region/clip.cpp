#include "region/clip.h"

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/drag.h"

namespace paint16 {
namespace {

// The frame follows the pointer; it is committed, since the clearing paints
// over all of it.
Rect drag_clip_frame(int x1, int y1, int colour) {
  return drag_frame(x1, y1, colour, PollColour::kEveryPoll, DragEnd::kCommit, kCanvas);
}

}  // namespace

// Both clearings paint every pixel the same white, so the order does not
// matter and they go by rectangles.

void inclip(int x1, int y1, int colour) {
  const Rect r = drag_clip_frame(x1, y1, colour);
  fill_solid(r, WHITE);
  showcursor();
}

void outclip(int x1, int y1, int colour) {
  const Rect r = drag_clip_frame(x1, y1, colour);
  // Every pixel of the canvas bounds that is not on or inside the rectangle.
  for (const Rect& band : subtracted(kCanvas, r)) fill_solid(band, WHITE);
  setcolor(WHITE);
  rectangle(r.x1, r.y1, r.x2, r.y2);
  showcursor();
}

}  // namespace paint16
