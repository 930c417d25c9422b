#include "transform/translate.h"

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "shell/main_loop.h"
#include "shell/option.h"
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
  place_region(sel, [&](int i, int j, int col) {
    const int px = i + tx;
    const int py = j + ty;
    if (between(px, py, kTargetBounds)) putpixel(px, py, col);
  });
  showcursor();
  return 1;
}

}  // namespace paint16
