/*
 * Runs a mouse drag as a loop that withdraws the last preview from the pixel trail and draws a new
 * one at the pointer. The frame drag passes a four-line outline into that loop, then turns the
 * release point into an ordered rectangle.
 */
#include "raster/drag.h"

#include <utility>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/bres_line.h"
#include "raster/trail.h"

namespace paint16 {

Point rubber_band(int x1, int y1, int colour, PollColour poll, DragEnd end,
                  const std::function<void(int, int)>& preview) {
  mouse_hide();
  // Starting at the press point means a click that never moves draws no preview.
  int xprev = x1;
  int yprev = y1;
  MouseSample s;
  do {
    if (poll == PollColour::kEveryPoll) setcolor(colour);
    s = mouse_read();
    // The read that ends the drag still moves the preview.
    if (s.x != xprev || s.y != yprev) {
      withdraw_trail();
      preview(s.x, s.y);
      xprev = s.x;
      yprev = s.y;
    }
  } while (s.buttons == 1);
  if (end == DragEnd::kCommit) commit_trail();
  return {s.x, s.y};
}

void draw_frame(int x1, int y1, int x2, int y2, int colour) {
  bres_line(x1, y1, x2, y1, colour);
  bres_line(x2, y1, x2, y2, colour);
  bres_line(x2, y2, x1, y2, colour);
  bres_line(x1, y2, x1, y1, colour);
}

Rect drag_frame(int x1, int y1, int colour, PollColour poll, DragEnd end, const Rect& clamp) {
  const Point released = rubber_band(x1, y1, colour, poll, end,
                                     [&](int x, int y) { draw_frame(x1, y1, x, y, colour); });
  int x2 = released.x;
  int y2 = released.y;
  if (x2 < clamp.x1) x2 = clamp.x1;
  if (x2 > clamp.x2) x2 = clamp.x2;
  if (y2 < clamp.y1) y2 = clamp.y1;
  if (y2 > clamp.y2) y2 = clamp.y2;
  // Swapping waits until the drag is over, since the preview captures x1 and y1 by reference.
  // Within the clamp, press (50, 40) and release (10, 90) give {10, 40, 50, 90}.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return {x1, y1, x2, y2};
}

}  // namespace paint16
