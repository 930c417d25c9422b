#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "base/layout.h"
#include "base/session.h"
#include "menu/menu_commands.h"
#include "platform/graphics.h"
#include "shell/option.h"
#include "shell/screen.h"
#include "support/memory_screen.h"
#include "ui/indicators.h"

namespace paint16 {
namespace {

// No row of the table expects 99 or 77 as a newly chosen option, so finding them afterwards proves
// the global was left alone. They must also differ from each other: a prevopt of 99 means the old
// option was saved there, while 77 means nothing was written.
constexpr int kOldOption = 99;
constexpr int kOldPrevopt = 77;
constexpr int kOldColour = BROWN;  // no case below presses the brown swatch

// The start-up layout with choices that no press below makes by chance.
void start_shell() {
  test::start_memory_screen();
  screen();
  session.option = kOldOption;
  session.prevopt = kOldPrevopt;
  session.color = kOldColour;
}

class OptionTest : public ::testing::Test {
 protected:
  void SetUp() override { start_shell(); }
};

// Every pixel of r has colour c.
::testing::AssertionResult all_of_colour(const Rect& r, int c) {
  // Both corners belong to the rectangle, hence <= on each axis. The first wrong pixel ends the
  // scan, so a failure names one point instead of flooding the log.
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) {
      if (getpixel(x, y) != c) {
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << getpixel(x, y) << ", not " << c;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// HATCH_FILL, row by row from the top, leftmost pixel in the top bit.
constexpr std::array<unsigned, 8> kHatchRows{0xff, 0x88, 0x88, 0x88, 0xff, 0x88, 0x88, 0x88};

::testing::AssertionResult preview_is_hatch_in(int c) {
  // The hatch is aligned to the screen origin and not to the preview's corner, so absolute
  // coordinates pick the row and bit. With y % 8 = 1 and x % 8 = 4, 0x88 >> 3 is 0x11, whose low
  // bit is set, giving c; at x % 8 = 5 the low bit is clear, giving BLACK.
  const Rect& r = kPatternPreview;
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) {
      const int want = (kHatchRows[y % 8] >> (7 - x % 8)) & 1 ? c : BLACK;
      if (getpixel(x, y) != want) {
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << getpixel(x, y) << ", not " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// One press and the complete state expected after it, including the globals that must not change.
struct Hit {
  int x, y;
  // In the table this is 1 for the canvas, Exit and the menu entries, and 0 for tool cells,
  // swatches and gaps.
  int result;
  int option;
  int prevopt;
  int color;
  int style;  // kN while no pattern is chosen
  const char* what;
};

// Short names keep the rows on one line; in a row they read as "unchanged", except kO in the
// prevopt column, which means the current option was moved there.
constexpr int kO = kOldOption;
constexpr int kP = kOldPrevopt;
constexpr int kC = kOldColour;
constexpr int kN = kNoFillStyle;

// Many points sit on or one pixel past a border, to pin down which region wins: (40,70) gives
// option 1, (41,70) gives 2 and (40,71) gives 3. Changing the order of the region tests or an
// inclusive edge shows up here.
const Hit kHits[] = {
    // The canvas bounds come first and take their edges from every neighbour.
    {70, 100, 1, kO, kP, kC, kN, "canvas over the ellipse and rectangle cells"},
    {100, 300, 1, kO, kP, kC, kN, "canvas over the tool palette gate"},
    {70, 380, 1, kO, kP, kC, kN, "canvas over the Clip button's right edge"},
    {580, 40, 1, kO, kP, kC, kN, "canvas over Exit's bottom row"},
    {200, 40, 1, kO, kP, kC, kN, "canvas over Save's bottom row"},
    {620, 400, 1, kO, kP, kC, kN, "canvas corner"},
    // Tool cells: a shared edge goes to the cell tested first.
    {10, 40, 0, 1, kP, kC, kN, "pencil corner"},
    {40, 70, 0, 1, kP, kC, kN, "pencil's corner shared with three cells"},
    {41, 70, 0, 2, kP, kC, kN, "line"},
    {40, 71, 0, 3, kP, kC, kN, "circle"},
    {69, 100, 0, 4, kP, kC, kN, "ellipse's bottom edge"},
    {20, 101, 0, 5, kP, kC, kN, "rectangle"},
    {69, 130, 0, 6, kP, kC, kN, "flood fill"},
    {25, 150, 0, 7, kP, kC, kN, "cardioid"},
    {55, 145, 0, 8, kP, kC, kN, "spiral"},
    {40, 190, 0, 9, kP, kC, kN, "clip inside"},
    {41, 161, 0, 10, kP, kC, kN, "clip outside"},
    {10, 220, 0, 11, kP, kC, kN, "text"},
    {69, 220, 0, 12, kP, kC, kN, "eraser"},
    {10, 250, 0, 26, kP, kC, kN, "translate"},
    {40, 290, 0, 26, kP, kC, kN, "translate owns y = 290"},
    {40, 330, 0, 27, kP, kC, kN, "rotate owns y = 330"},
    {40, 370, 0, 28, kP, kC, kN, "scale owns y = 370"},
    {10, 371, 0, 29, kP, kC, kN, "Clip"},
    {69, 400, 0, 29, kP, kC, kN, "Clip's bottom right"},
    {30, 221, 0, kO, kP, kC, kN, "gap under the tool cells"},
    {69, 249, 0, kO, kP, kC, kN, "gap above the transform buttons"},
    {9, 200, 0, kO, kP, kC, kN, "left of the palette"},
    {30, 401, 0, kO, kP, kC, kN, "under the Clip button"},
    // Exit is tested before the menu bar gate.
    {580, 39, 1, 0, kP, kC, kN, "Exit"},
    {560, 30, 1, 0, kP, kC, kN, "Exit over the menu bar gate"},
    {620, 20, 1, 0, kP, kC, kN, "Exit's top right"},
    {621, 30, 0, kO, kP, kC, kN, "right of Exit"},
    // Menu entries: the left-hand entry wins on a shared edge.
    {70, 20, 1, 25, kO, kC, kN, "New"},
    {130, 30, 1, 25, kO, kC, kN, "New owns x = 130"},
    {131, 30, 1, 23, kO, kC, kN, "Load"},
    {250, 39, 1, 24, kO, kC, kN, "Save owns x = 250"},
    {251, 20, 1, 22, kO, kC, kN, "Save As"},
    {331, 30, 1, 30, kP, kC, kN, "Clear keeps prevopt"},
    {390, 39, 1, 30, kP, kC, kN, "Clear's bottom right"},
    {391, 30, 0, kO, kP, kC, kN, "name field"},
    {549, 30, 0, kO, kP, kC, kN, "name field next to Exit"},
    {100, 19, 0, kO, kP, kC, kN, "title strip"},
    // Colour swatches.
    {115, 410, 0, kO, kP, BLACK, kN, "upper colour row, first swatch"},
    {145, 430, 0, kO, kP, BLUE, kN, "blue's bottom left"},
    {350, 430, 0, kO, kP, LIGHTGRAY, kN, "upper row, last swatch"},
    {120, 450, 0, kO, kP, WHITE, kN, "lower row starts with white"},
    {325, 440, 0, kO, kP, DARKGRAY, kN, "lower row ends with dark grey"},
    {142, 420, 0, kO, kP, kC, kN, "between two colour swatches"},
    {130, 435, 0, kO, kP, kC, kN, "between the colour rows"},
    {50, 430, 0, kO, kP, kC, kN, "current-colour box"},
    // Pattern swatches.
    {380, 410, 0, kO, kP, kC, EMPTY_FILL, "first pattern swatch"},
    {420, 430, 0, kO, kP, kC, SOLID_FILL, "second pattern swatch"},
    {555, 420, 0, kO, kP, kC, BKSLASH_FILL, "upper row, last"},
    {380, 440, 0, kO, kP, kC, LTBKSLASH_FILL, "lower row, first"},
    {475, 450, 0, kO, kP, kC, INTERLEAVE_FILL, "lower row, fourth"},
    {555, 460, 0, kO, kP, kC, CLOSE_DOT_FILL, "lower row, last"},
    {407, 420, 0, kO, kP, kC, kN, "between two pattern swatches"},
    {600, 430, 0, kO, kP, kC, kN, "pattern preview"},
};

TEST(GetOptionOrColor, EachPressMeansWhatItsRegionSays) {
  for (const Hit& h : kHits) {
    start_shell();
    SCOPED_TRACE(std::string(h.what) + " at (" + std::to_string(h.x) + "," + std::to_string(h.y) + ")");
    EXPECT_EQ(get_option_or_color(h.x, h.y), h.result);
    EXPECT_EQ(session.option, h.option);
    EXPECT_EQ(session.prevopt, h.prevopt);
    EXPECT_EQ(session.color, h.color);
    EXPECT_EQ(session.style, h.style);
    EXPECT_EQ(session.pattern, h.style != kN);
  }
}

TEST(Between, BothCornersIncludedAndNeverOrdered) {
  EXPECT_EQ(between(0, 0, 0, 0, 10, 10), 1);
  EXPECT_EQ(between(10, 10, 0, 0, 10, 10), 1);
  EXPECT_EQ(between(11, 5, 0, 0, 10, 10), 0);
  EXPECT_EQ(between(5, -1, 0, 0, 10, 10), 0);
  EXPECT_EQ(between(-3, -3, -5, -5, 0, 0), 1);  // signed comparisons
  // Crossed corners are not sorted, so they contain no point: 5 would have to be at least 10 and
  // at most 0. The next two cases cross only y and only x, and one crossed axis is enough to fail.
  EXPECT_EQ(between(5, 5, 10, 10, 0, 0), 0);
  EXPECT_EQ(between(5, 5, 0, 10, 10, 0), 0);
  EXPECT_EQ(between(5, 5, 10, 0, 0, 10), 0);
}

TEST_F(OptionTest, ColourChoiceRepaintsTheBoxAndLeavesTheRedPreview) {
  get_option_or_color(175, 420);  // green
  EXPECT_TRUE(all_of_colour(kColourBox, GREEN));
  EXPECT_EQ(getpixel(30, 420), RED);  // the inner frame stays
  EXPECT_TRUE(all_of_colour(kPatternPreview, RED));
}

TEST_F(OptionTest, PreviewFollowsColourChoicesOnceAPatternIsChosen) {
  get_option_or_color(145, 420);  // blue
  get_option_or_color(415, 450);  // hatch
  EXPECT_TRUE(session.pattern);
  EXPECT_TRUE(preview_is_hatch_in(BLUE));
  EXPECT_TRUE(all_of_colour(kColourBox, BLUE));

  get_option_or_color(235, 450);  // light cyan
  EXPECT_TRUE(preview_is_hatch_in(LIGHTCYAN));
  EXPECT_TRUE(all_of_colour(kColourBox, LIGHTCYAN));
}

// Clear switches filling off and leaves the preview alone; until a pattern
// is chosen again, colour choices leave it alone too.
TEST_F(OptionTest, AfterClearColourChoicesLeaveThePreviewAsItWas) {
  get_option_or_color(145, 420);  // blue
  get_option_or_color(415, 450);  // hatch
  clear();
  EXPECT_FALSE(session.pattern);
  get_option_or_color(235, 450);  // light cyan
  EXPECT_TRUE(all_of_colour(kColourBox, LIGHTCYAN));
  EXPECT_TRUE(preview_is_hatch_in(BLUE));
}

TEST_F(OptionTest, EmptyFillTurnsFillingOnWithABlackPreview) {
  get_option_or_color(390, 420);
  EXPECT_TRUE(session.pattern);
  EXPECT_TRUE(all_of_colour(kPatternPreview, BLACK));
  get_option_or_color(120, 450);  // white: the empty style still shows nothing
  EXPECT_TRUE(all_of_colour(kPatternPreview, BLACK));
}

TEST_F(OptionTest, ChosenFillSelectsTheStyleItHolds) {
  const std::array<const char*, kFillStyleCount> names{
      "EMPTY_FILL",  "SOLID_FILL",      "LINE_FILL",     "LTSLASH_FILL",
      "SLASH_FILL",  "BKSLASH_FILL",    "LTBKSLASH_FILL", "HATCH_FILL",
      "XHATCH_FILL", "INTERLEAVE_FILL", "WIDE_DOT_FILL", "CLOSE_DOT_FILL"};
  for (int s = 0; s < kFillStyleCount; ++s) {
    SCOPED_TRACE(names[s]);
    session.style = s;
    select_chosen_fill(MAGENTA);
    std::array<int, 64> chosen{};
    for (int i = 0; i < 64; ++i) chosen[i] = fill_colour_at(i % 8, i / 8);
    setfillstyle(s, MAGENTA);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(chosen[i], fill_colour_at(i % 8, i / 8)) << "pixel " << i;
  }
}

TEST_F(OptionTest, ChosenFillWhileNoneIsChosenSelectsNothing) {
  setfillstyle(HATCH_FILL, CYAN);
  session.style = kNoFillStyle;
  select_chosen_fill(RED);
  EXPECT_EQ(fill_colour_at(0, 0), CYAN);
  EXPECT_EQ(fill_colour_at(1, 1), BLACK);
}

}  // namespace
}  // namespace paint16
