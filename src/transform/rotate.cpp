#include "transform/rotate.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "transform/selection.h"

namespace paint16 {

void rotate(int x1, int y1, int colour) {
  const Selection sel = select_region(x1, y1, colour);
  fill_solid(sel.rect, WHITE);
  const int xr = (sel.rect.x2 - sel.rect.x1) / 2 + sel.rect.x1;
  const int yr = (sel.rect.y2 - sel.rect.y1) / 2 + sel.rect.y1;

  // y grows downwards, so right of the centre goes below it and below goes
  // left: (i, j) goes to (xr + yr - j, yr + i - xr), each column of the
  // region to a row. Every pixel has a place of its own, so what shows
  // depends only on which of them land in the target.
  const std::vector<std::uint8_t> colours = region_colours(sel);
  const Rect& in = sel.region.rect;
  const int sum = xr + yr;
  const int diff = yr - xr;
  const int first_i = std::max(in.x1, kTargetBounds.y1 - diff);
  const int last_i = std::min(in.x2, kTargetBounds.y2 - diff);
  const int first_j = std::max(in.y1, sum - kTargetBounds.x2);
  const int last_j = std::min(in.y2, sum - kTargetBounds.x1);
  if (!colours.empty() && first_i <= last_i && first_j <= last_j) {
    const auto height = static_cast<std::size_t>(in.height());
    const Rect to{sum - last_j, diff + first_i, sum - first_j, diff + last_i};
    const auto width = static_cast<std::size_t>(to.width());
    std::vector<std::uint8_t> turned(to.area());
    std::uint8_t* row = turned.data();
    for (int i = first_i; i <= last_i; ++i, row += width) {
      const std::uint8_t* column = colours.data() + static_cast<std::size_t>(i - in.x1) * height;
      for (int j = first_j; j <= last_j; ++j) row[sum - j - to.x1] = column[j - in.y1];
    }
    write_block(to, turned.data());
  }
  showcursor();
}

}  // namespace paint16
