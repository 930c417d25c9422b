#include "region/clip.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics.h"
#include "raster/drag.h"
#include "shell/layout.h"
#include "shell/main_loop.h"

namespace paint16 {
namespace {

// The frame follows the pointer; it is committed, since the clearing paints
// over all of it.
Rect drag_clip_frame(int x1, int y1, int color) {
  return drag_frame(x1, y1, color, PollColour::kEveryPoll, DragEnd::kCommit, kCanvas);
}

// Paints x1..x2 of row y white where it lies on the screen; nothing when x1 > x2.
void whiten_span(Framebuffer& fb, int y, int x1, int x2) {
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  if (y < 0 || y >= kScreenHeight || x1 > x2) return;
  std::memset(fb.data() + static_cast<std::size_t>(y) * kScreenWidth + x1, WHITE,
              static_cast<std::size_t>(x2 - x1 + 1));
}

}  // namespace

// Both clearings paint every pixel the same white, so the order does not
// matter and they go row by row.

int inclip(int x1, int y1, int color) {
  const Rect r = drag_clip_frame(x1, y1, color);
  Framebuffer& fb = framebuffer();
  for (int j = r.y1; j <= r.y2; ++j) whiten_span(fb, j, r.x1, r.x2);
  mark_changed();
  showcursor();
  return 1;
}

int outclip(int x1, int y1, int color) {
  const Rect r = drag_clip_frame(x1, y1, color);
  // Every pixel of the canvas bounds that is not on or inside the rectangle.
  Framebuffer& fb = framebuffer();
  for (int j = kCanvas.y1; j <= kCanvas.y2; ++j) {
    if (j < r.y1 || j > r.y2) {
      whiten_span(fb, j, kCanvas.x1, kCanvas.x2);
    } else {
      whiten_span(fb, j, kCanvas.x1, std::min(r.x1 - 1, kCanvas.x2));
      whiten_span(fb, j, std::max(r.x2 + 1, kCanvas.x1), kCanvas.x2);
    }
  }
  mark_changed();
  setcolor(WHITE);
  rectangle(r.x1, r.y1, r.x2, r.y2);
  showcursor();
  return 1;
}

}  // namespace paint16
