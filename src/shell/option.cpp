#include "shell/option.h"

#include "base/layout.h"
#include "base/session.h"
#include "platform/graphics.h"
#include "shell/options.h"
#include "ui/indicators.h"

namespace paint16 {
namespace {

bool tool_cell_hit(int x, int y);
void test_colour_swatches(int x, int y);
void test_pattern_swatches(int x, int y);
bool menu_entry_hit(int x, int y);

}  // namespace

// The tests run in a fixed order and the first region that holds the point
// decides; that order settles every overlap.
bool get_option_or_color(int x, int y) {
  if (between(x, y, kCanvas)) return true;
  if (between(x, y, kExitEntry)) {
    session.option = kExit;
    return true;
  }
  if (between(x, y, kToolGate) && tool_cell_hit(x, y)) return false;
  test_colour_swatches(x, y);
  test_pattern_swatches(x, y);
  if (!between(x, y, kMenuGate)) return false;
  return menu_entry_hit(x, y);
}

namespace {

// Sets option to the code of the first cell holding the point; whether one did.
bool tool_cell_hit(int x, int y) {
  for (const Option& o : options()) {
    if (o.place == Place::kToolPalette && between(x, y, o.hit)) {
      session.option = o.code;
      return true;
    }
  }
  return false;
}

void select_colour(int c) {
  draw_colour_box(c);
  session.color = c;
  // While no pattern is chosen the preview keeps what it shows.
  if (session.pattern) draw_pattern_preview();
}

void select_fill_style(int s) {
  session.style = s;
  session.pattern = true;
  draw_pattern_preview();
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
bool menu_entry_hit(int x, int y) {
  for (const Option& o : options()) {
    if ((o.place == Place::kMenuKeepsOption || o.place == Place::kMenu) && between(x, y, o.hit)) {
      if (o.place == Place::kMenuKeepsOption) session.prevopt = session.option;
      session.option = o.code;
      return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace paint16
