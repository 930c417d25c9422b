#include "ui/indicators.h"

#include "base/layout.h"
#include "base/session.h"
#include "platform/device.h"
#include "platform/graphics.h"

namespace paint16 {
namespace {

// The pattern preview's colour while no fill is chosen, as at start-up.
constexpr int kNoFillPreview = RED;

void fill_rect(const Rect& r) { bar(r.x1, r.y1, r.x2, r.y2); }

}  // namespace

void select_chosen_fill(int c) {
  // setfillstyle leaves the fill alone for kNoFillStyle.
  setfillstyle(session.style, c);
}

void draw_colour_box(int c) {
  setfillstyle(SOLID_FILL, c);
  fill_rect(kColourBox);
}

void draw_pattern_preview() {
  if (session.pattern) {
    select_chosen_fill(session.color);
  } else {
    setfillstyle(SOLID_FILL, kNoFillPreview);
  }
  fill_rect(kPatternPreview);
}

void draw_name_field(int bottom, std::string_view name) {
  setfillstyle(SOLID_FILL, LIGHTGRAY);
  bar(kNameFieldLeft, kNameFieldTop, kNameFieldRight, bottom);
  setcolor(BLUE);
  settextstyle(0, 0, 1);
  outtextxy(kNameTextX, kNameTextY, name);
  if (has_device()) device().show_picture_name(name);
}

}  // namespace paint16
