#include "transform/rotate.h"

#include "platform/graphics.h"
#include "shell/main_loop.h"
#include "shell/option.h"
#include "transform/selection.h"

namespace paint16 {

int rotate(int x1, int y1, int color) {
  const Selection sel = select_region(x1, y1, color);
  whiten(sel.rect);
  const int xr = (sel.rect.x2 - sel.rect.x1) / 2 + sel.rect.x1;
  const int yr = (sel.rect.y2 - sel.rect.y1) / 2 + sel.rect.y1;
  // y grows downwards, so right of the centre goes below it and below goes left.
  place_region(sel, [&](int i, int j, int col) {
    const int px = xr - (j - yr);
    const int py = yr + (i - xr);
    if (between(px, py, kTargetBounds)) putpixel(px, py, col);
  });
  showcursor();
  return 1;
}

}  // namespace paint16
