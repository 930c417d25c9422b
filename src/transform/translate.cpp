#include "transform/translate.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "transform/selection.h"

namespace paint16 {

void translate(int x1, int y1, int colour) {
  const Selection sel = select_region(x1, y1, colour);
  showcursor();
  // The destination is the next read with the left button alone down,
  // wherever it is; it is not hit-tested.
  const MouseSample press = mouse_wait_left();
  const int tx = press.x - sel.rect.x1;
  const int ty = press.y - sel.rect.y1;
  mouse_hide();
  fill_solid(sel.rect, WHITE);

  // Every pixel has a new place of its own, so what shows depends only on
  // which of them land in the target: the columns and rows worked out here.
  const std::vector<std::uint8_t> colours = region_colours(sel);
  const Rect& in = sel.region.rect;
  const int first_i = std::max(in.x1, kTargetBounds.x1 - tx);
  const int last_i = std::min(in.x2, kTargetBounds.x2 - tx);
  const int first_j = std::max(in.y1, kTargetBounds.y1 - ty);
  const int last_j = std::min(in.y2, kTargetBounds.y2 - ty);
  if (!colours.empty() && first_i <= last_i && first_j <= last_j) {
    const auto height = static_cast<std::size_t>(in.height());
    const std::uint8_t* first = colours.data() + static_cast<std::size_t>(first_i - in.x1) * height +
                                static_cast<std::size_t>(first_j - in.y1);
    write_columns({first_i + tx, first_j + ty, last_i + tx, last_j + ty}, first, height);
  }
  showcursor();
}

}  // namespace paint16
