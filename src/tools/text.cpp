/*
 * Describes one text entry and runs it with the cursor hidden; the colour is set beforehand
 * because the description is given none.
 */
#include "tools/text.h"

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "ui/text_entry.h"

namespace paint16 {

void wrtstr(int x1, int y1, int colour) {
  setcolor(colour);
  mouse_hide();
  TextEntry how;
  how.pitch = kTextPitch;
  how.x = x1;
  how.y = y1;
  how.bounds = kTextBounds;
  how.terminates = is_line_end;
  how.capacity = kTextCapacity;
  text_entry(how);
  mouse_show();
}

}  // namespace paint16
