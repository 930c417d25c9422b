#include "tools/pencil.h"

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"

namespace paint16 {

void drawpoint(int x1, int y1, int colour) {
  setcolor(colour);
  putpixel(x1, y1, colour);  // the cursor is still visible here
  mouse_hide();
  MouseSample m;
  do {
    m = mouse_read();
    // Positions outside the canvas are skipped: the next segment starts
    // from the last position inside. A read without movement draws the
    // single pixel again.
    if (between(m.x, m.y, kCanvas)) {
      line(x1, y1, m.x, m.y);
      x1 = m.x;
      y1 = m.y;
    }
  } while (m.buttons == 1);
  showcursor();
}

}  // namespace paint16
