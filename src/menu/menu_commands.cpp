#include "menu/menu_commands.h"

#include <cstring>

#include "base/layout.h"
#include "base/option_code.h"
#include "base/state.h"
#include "menu/picture_file.h"
#include "platform/graphics.h"
#include "ui/indicators.h"

namespace paint16 {

namespace {

constexpr int kNewNameFieldBottom = 39;

}  // namespace

int newfile() {
  setfillstyle(SOLID_FILL, WHITE);
  bar(kCanvas.x1, kCanvas.y1, kCanvas.x2, kCanvas.y2);
  draw_name_field(kNewNameFieldBottom, kNoName);
  set_filename(kNoName);
  pattern = 0;
  option = kPencil;
  color = BLACK;
  // The indicators follow the reset choices: a black colour box and the
  // preview of no fill.
  draw_colour_box(color);
  draw_pattern_preview();
  return 1;
}

int saveas() {
  char earlier[sizeof filename];
  std::memcpy(earlier, filename, sizeof filename);
  set_filename(kNoName);
  // The name field still shows the earlier name: keep the two in step.
  if (!save_picture()) std::memcpy(filename, earlier, sizeof filename);
  option = prevopt;
  return 1;
}

int clear() {
  setfillstyle(SOLID_FILL, WHITE);
  bar(kCanvasInterior.x1, kCanvasInterior.y1, kCanvasInterior.x2, kCanvasInterior.y2);
  pattern = 0;
  return 1;
}

}  // namespace paint16
