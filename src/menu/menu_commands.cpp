#include "menu/menu_commands.h"

#include "base/layout.h"
#include "base/option_code.h"
#include "base/state.h"
#include "menu/save_load.h"
#include "platform/graphics.h"
#include "ui/indicators.h"

namespace paint16 {

void newfile() {
  setfillstyle(SOLID_FILL, WHITE);
  bar(kCanvas.x1, kCanvas.y1, kCanvas.x2, kCanvas.y2);
  draw_name_field(kNameFieldBottom, kNoName);
  filename = kNoName;
  pattern = false;
  option = kPencil;
  color = BLACK;
  // The indicators follow the reset choices: a black colour box and the
  // preview of no fill.
  draw_colour_box(color);
  draw_pattern_preview();
}

void saveas() {
  const PictureName earlier = filename;
  filename = kNoName;
  // The name field still shows the earlier name: keep the two in step.
  if (!save_picture()) filename = earlier;
}

void clear() {
  setfillstyle(SOLID_FILL, WHITE);
  bar(kCanvasInterior.x1, kCanvasInterior.y1, kCanvasInterior.x2, kCanvasInterior.y2);
  pattern = false;
}

}  // namespace paint16
