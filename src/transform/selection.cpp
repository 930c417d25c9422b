#include "transform/selection.h"

#include "platform/graphics.h"
#include "raster/drag.h"

namespace paint16 {

Selection select_region(int x1, int y1, int colour) {
  // The outline is committed as drawn and does not take the colour on each poll.
  const Rect rect = drag_frame(x1, y1, colour, PollColour::kNever, DragEnd::kCommit, kTargetBounds);
  const Rect interior{rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1};
  return {rect, save_rect(kRegionFile, interior)};
}

std::vector<std::uint8_t> region_colours(const Selection& sel) { return load_saved_pixels(sel.region); }

}  // namespace paint16
