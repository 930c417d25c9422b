#include "ui/indicators.h"

#include <algorithm>
#include <array>

#include "base/layout.h"
#include "base/state.h"
#include "platform/device.h"
#include "platform/graphics.h"

namespace paint16 {
namespace {

// Indexed by fill style number.
constexpr std::array<std::string_view, kFillStyleCount> kFillStyleNames{
    "EMPTY_FILL",   "SOLID_FILL",     "LINE_FILL",  "LTSLASH_FILL",
    "SLASH_FILL",   "BKSLASH_FILL",   "LTBKSLASH_FILL", "HATCH_FILL",
    "XHATCH_FILL",  "INTERLEAVE_FILL", "WIDE_DOT_FILL", "CLOSE_DOT_FILL"};

// The pattern preview's colour while no fill is chosen, as at start-up.
constexpr int kNoFillPreview = RED;

void fill_rect(const Rect& r) { bar(r.x1, r.y1, r.x2, r.y2); }

}  // namespace

std::string_view fill_style_name(int s) { return kFillStyleNames[static_cast<std::size_t>(s)]; }

void select_chosen_fill(int c) {
  const std::string_view chosen(style, std::find(style, style + sizeof style, '\0') - style);
  for (int s = 0; s < kFillStyleCount; ++s) {
    if (kFillStyleNames[static_cast<std::size_t>(s)] == chosen) {
      setfillstyle(s, c);
      return;
    }
  }
}

void draw_colour_box(int c) {
  setfillstyle(SOLID_FILL, c);
  fill_rect(kColourBox);
}

void draw_pattern_preview() {
  if (pattern == 1) {
    select_chosen_fill(color);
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
