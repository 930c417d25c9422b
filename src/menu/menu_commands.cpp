#include "menu/menu_commands.h"

#include "base/layout.h"
#include "base/option_code.h"
#include "base/session.h"
#include "menu/save_load.h"
#include "platform/graphics.h"
#include "ui/indicators.h"

namespace paint16 {

void newfile() {
  setfillstyle(SOLID_FILL, WHITE);
  bar(kCanvas.x1, kCanvas.y1, kCanvas.x2, kCanvas.y2);
  draw_name_field(kNameFieldBottom, kNoName);
  session.filename = kNoName;
  session.pattern = false;
  session.option = kPencil;
  session.color = BLACK;
  // The indicators follow the reset choices: a black colour box and the
  // preview of no fill.
  draw_colour_box(session.color);
  draw_pattern_preview();
}

void saveas() {
  const PictureName earlier = session.filename;
  session.filename = kNoName;
  // The name field still shows the earlier name: keep the two in step.
  if (!save_picture()) session.filename = earlier;
}

void clear() {
  setfillstyle(SOLID_FILL, WHITE);
  bar(kCanvasInterior.x1, kCanvasInterior.y1, kCanvasInterior.x2, kCanvasInterior.y2);
  session.pattern = false;
}

}  // namespace paint16
