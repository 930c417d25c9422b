#include "transform/translate.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "shell/main_loop.h"
#include "transform/selection.h"

namespace paint16 {

int translate(int x1, int y1, int color) {
  const Selection sel = select_region(x1, y1, color);
  showcursor();
  // The destination is the next read with the left button alone down,
  // wherever it is; it is not hit-tested.
  MouseSample press;
  do {
    press = mouse_read();
  } while (press.buttons != 1);
  const int tx = press.x - sel.rect.x1;
  const int ty = press.y - sel.rect.y1;
  mouse_hide();
  whiten(sel.rect);

  // Every pixel has a new place of its own, so what shows depends only on
  // which of them land in the target: the columns and rows worked out here.
  const std::vector<std::uint8_t> colours = region_colours(sel);
  const Rect& in = sel.region.rect;
  const int first_i = std::max(in.x1, kTargetBounds.x1 - tx);
  const int last_i = std::min(in.x2, kTargetBounds.x2 - tx);
  const int first_j = std::max(in.y1, kTargetBounds.y1 - ty);
  const int last_j = std::min(in.y2, kTargetBounds.y2 - ty);
  if (!colours.empty() && first_i <= last_i && first_j <= last_j) {
    const auto height = static_cast<std::size_t>(in.y2 - in.y1 + 1);
    Framebuffer& fb = framebuffer();
    for (int i = first_i; i <= last_i; ++i) {
      const std::uint8_t* column = colours.data() + static_cast<std::size_t>(i - in.x1) * height;
      std::uint8_t* to = fb.data() + static_cast<std::size_t>(i + tx);
      for (int j = first_j; j <= last_j; ++j)
        to[static_cast<std::size_t>(j + ty) * kScreenWidth] = column[j - in.y1];
    }
    mark_changed();
  }
  showcursor();
  return 1;
}

}  // namespace paint16
