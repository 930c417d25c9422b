#include "transform/selection.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics.h"
#include "raster/drag.h"

namespace paint16 {

Selection select_region(int x1, int y1, int color) {
  // The outline is committed as drawn and does not take the colour on each poll.
  const Rect rect = drag_frame(x1, y1, color, PollColour::kNever, DragEnd::kCommit, kTargetBounds);
  const Rect interior{rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1};
  return {rect, save_rect(kRegionFile, interior)};
}

std::vector<std::uint8_t> region_colours(const Selection& sel) { return load_saved_pixels(sel.region); }

void whiten(const Rect& r) {
  const int x1 = std::max(r.x1, 0);
  const int x2 = std::min(r.x2, kScreenWidth - 1);
  const int y1 = std::max(r.y1, 0);
  const int y2 = std::min(r.y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  // Every pixel gets the same colour, so the rows may go in any order.
  Framebuffer& fb = framebuffer();
  for (int y = y1; y <= y2; ++y)
    std::memset(fb.data() + static_cast<std::size_t>(y) * kScreenWidth + x1, WHITE,
                static_cast<std::size_t>(x2 - x1 + 1));
  mark_changed();
}

}  // namespace paint16
