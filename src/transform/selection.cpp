#include "transform/selection.h"

#include <cstddef>
#include <vector>

#include "files/pixel_stream.h"
#include "platform/graphics.h"
#include "raster/drag.h"

namespace paint16 {

Selection select_region(int x1, int y1, int color) {
  // The outline is committed as drawn and does not take the colour on each poll.
  const Rect rect = drag_frame(x1, y1, color, PollColour::kNever, DragEnd::kCommit, kTargetBounds);
  const Rect interior{rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1};
  return {rect, save_rect(kRegionFile, interior)};
}

void place_region(const Selection& sel, const std::function<void(int, int, int)>& place) {
  const std::vector<std::uint8_t> colours = load_saved_pixels(sel.region);
  std::size_t k = 0;
  for_each_column_major(sel.region.rect, [&](int i, int j) { place(i, j, colours[k++]); });
}

void whiten(const Rect& r) {
  for_each_column_major(r, [](int x, int y) { putpixel(x, y, WHITE); });
}

}  // namespace paint16
