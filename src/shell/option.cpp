#include "shell/option.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/graphics.h"
#include "shell/regions.h"
#include "shell/state.h"

namespace paint16 {
namespace {

// Indexed by fill style number.
constexpr std::array<std::string_view, kFillStyleCount> kFillStyleNames{
    "EMPTY_FILL",   "SOLID_FILL",     "LINE_FILL",  "LTSLASH_FILL",
    "SLASH_FILL",   "BKSLASH_FILL",   "LTBKSLASH_FILL", "HATCH_FILL",
    "XHATCH_FILL",  "INTERLEAVE_FILL", "WIDE_DOT_FILL", "CLOSE_DOT_FILL"};

int tool_cell_hit(int x, int y);
void test_colour_swatches(int x, int y);
void test_pattern_swatches(int x, int y);
int menu_entry_hit(int x, int y);

}  // namespace

int between(int x, int y, int x1, int y1, int x2, int y2) {
  return x1 <= x && x <= x2 && y1 <= y && y <= y2 ? 1 : 0;
}

// The tests run in a fixed order and the first region that holds the point
// decides; that order settles every overlap.
int get_option_or_color(int x, int y) {
  if (between(x, y, kCanvas)) return 1;
  if (between(x, y, kExitEntry)) {
    option = 0;
    return 1;
  }
  if (between(x, y, kToolGate) && tool_cell_hit(x, y)) return 0;
  test_colour_swatches(x, y);
  test_pattern_swatches(x, y);
  if (!between(x, y, kMenuGate)) return 0;
  return menu_entry_hit(x, y);
}

// A name that is none of the twelve selects nothing.
void select_chosen_fill(int c) {
  const std::string_view chosen(style, std::find(style, style + sizeof style, '\0') - style);
  for (int s = 0; s < kFillStyleCount; ++s) {
    if (kFillStyleNames[s] == chosen) {
      setfillstyle(s, c);
      return;
    }
  }
}

namespace {

// Sets option to the code of the first cell holding the point; 1 if one did.
int tool_cell_hit(int x, int y) {
  for (const ToolCell& cell : kToolCells) {
    if (between(x, y, cell.hit)) {
      option = cell.code;
      return 1;
    }
  }
  return 0;
}

void select_colour(int c) {
  setfillstyle(SOLID_FILL, c);
  bar(kColourBox.x1, kColourBox.y1, kColourBox.x2, kColourBox.y2);
  color = c;
  // Before the first pattern choice the preview keeps its start-up red.
  if (pattern == 1) {
    select_chosen_fill(color);
    bar(kPatternPreview.x1, kPatternPreview.y1, kPatternPreview.x2, kPatternPreview.y2);
  }
}

void select_fill_style(int s) {
  const std::string_view name = kFillStyleNames[s];
  std::memcpy(style, name.data(), name.size());
  style[name.size()] = '\0';
  select_chosen_fill(color);
  bar(kPatternPreview.x1, kPatternPreview.y1, kPatternPreview.x2, kPatternPreview.y2);
  pattern = 1;
}

// The upper row holds colours 0..7, the lower row 15 down to 8.
void test_colour_swatches(int x, int y) {
  if (between(x, y, kColourUpperGate)) {
    for (int i = 0; i < kColourSwatchesPerRow; ++i) {
      const int j = kColourSwatchLeft + kSwatchPitch * i;
      if (between(x, y, j, kUpperRowTop, j + kSwatchWidth, kUpperRowBottom)) select_colour(i);
    }
  } else if (between(x, y, kColourLowerGate)) {
    for (int i = WHITE; i >= WHITE - kColourSwatchesPerRow + 1; --i) {
      const int j = kColourSwatchLeft + kSwatchPitch * (WHITE - i);
      if (between(x, y, j, kLowerRowTop, j + kSwatchWidth, kLowerRowBottom)) select_colour(i);
    }
  }
}

// The upper row holds fill styles 0..5, the lower row 6..11.
void test_pattern_swatches(int x, int y) {
  if (between(x, y, kPatternUpperGate)) {
    for (int i = 0; i < kPatternSwatchesPerRow; ++i) {
      const int j = kPatternSwatchLeft + kSwatchPitch * i;
      if (between(x, y, j, kUpperRowTop, j + kSwatchWidth, kUpperRowBottom)) {
        select_fill_style(i);
        break;
      }
    }
  } else if (between(x, y, kPatternLowerGate)) {
    for (int i = kPatternSwatchesPerRow; i < kFillStyleCount; ++i) {
      const int j = kPatternSwatchLeft + kSwatchPitch * (i - kPatternSwatchesPerRow);
      if (between(x, y, j, kLowerRowTop, j + kSwatchWidth, kLowerRowBottom)) {
        select_fill_style(i);
        break;
      }
    }
  }
}

// New, Load, Save and Save As remember the option code they replace, so it
// can be put back once they have run; Clear does not.
int menu_entry_hit(int x, int y) {
  for (const MenuEntry& entry : kMenuEntries) {
    if (between(x, y, entry.hit)) {
      if (entry.saves_prevopt) prevopt = option;
      option = entry.code;
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace paint16
