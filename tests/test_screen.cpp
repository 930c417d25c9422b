/*
 * Draws the start screen into a memory framebuffer and reads it back pixel by pixel, so that
 * edges, corners and the winner of two crossing lines are pinned to exact coordinates. The
 * ScreenTest cases share a fixture that calls start_memory_screen and then screen(); the Cardiod
 * and Spiral cases start from the bare black screen and draw one figure themselves. The helpers
 * check a rectangle for one colour, count a colour or collect its pixels as a set. They look at
 * whatever screen is current, with both corners included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "base/layout.h"
#include "platform/graphics.h"
#include "raster/cardioid_path.h"
#include "shell/screen.h"
#include "support/memory_screen.h"
#include "support/pixels.h"

namespace paint16 {
namespace {

using PixelSet = std::set<std::pair<int, int>>;
using test::count_of_colour;

// Every pixel of the rectangle (both corners included) has colour c.
::testing::AssertionResult all_of_colour(int x1, int y1, int x2, int y2, int c) {
  // Stops at the first wrong pixel in row order and names it; an empty rectangle passes.
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (getpixel(x, y) != c) {
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << getpixel(x, y) << ", not " << c;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

PixelSet pixels_of_colour(int x1, int y1, int x2, int y2, int c) {
  PixelSet out;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (getpixel(x, y) == c) out.insert({x, y});
    }
  }
  return out;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::start_memory_screen();
    screen();
  }
};

TEST_F(ScreenTest, IndicatorsStartBlackAndRed) {
  EXPECT_TRUE(all_of_colour(31, 421, 79, 449, BLACK));
  // 30 to 80 is 51 columns and 420 to 450 is 31 rows; the corners are counted with the horizontal
  // sides, which leaves 29 for each vertical one, 160 pixels in total.
  EXPECT_EQ(count_of_colour(30, 420, 80, 450, RED), 2 * 51 + 2 * 29);  // the inner frame
  EXPECT_EQ(count_of_colour(20, 410, 90, 460, BLACK), 2 * 71 + 2 * 49 + 49 * 29);
  EXPECT_TRUE(all_of_colour(588, 418, 609, 451, RED));
  EXPECT_EQ(count_of_colour(587, 417, 610, 452, BLACK), 2 * 24 + 2 * 34);
}

TEST_F(ScreenTest, PatternPreviewSitsInASunkenFrame) {
  EXPECT_TRUE(all_of_colour(578, 405, 619, 407, BLACK));
  EXPECT_TRUE(all_of_colour(575, 408, 577, 461, BLACK));
  EXPECT_TRUE(all_of_colour(620, 408, 622, 461, WHITE));
  EXPECT_TRUE(all_of_colour(578, 462, 622, 464, WHITE));
  // The diagonal joins: black above the diagonal, white below it.
  EXPECT_EQ(getpixel(622, 405), BLACK);
  // In the top right corner the diagonal is x + y = 1027: 620 + 407 is on it and black, 621 + 407
  // is one past it and white. In the bottom left corner the sum is 1039.
  EXPECT_EQ(getpixel(620, 407), BLACK);
  EXPECT_EQ(getpixel(621, 407), WHITE);
  EXPECT_EQ(getpixel(622, 406), WHITE);
  EXPECT_EQ(getpixel(575, 464), BLACK);
  EXPECT_EQ(getpixel(577, 462), BLACK);
  EXPECT_EQ(getpixel(576, 464), WHITE);
  EXPECT_EQ(getpixel(577, 463), WHITE);
}

TEST_F(ScreenTest, ColourSwatchesAreSolidWithBlackOutlines) {
  for (int k = 0; k < 8; ++k) {
    const int x = 115 + 30 * k;
    SCOPED_TRACE("swatch column " + std::to_string(k));
    EXPECT_TRUE(all_of_colour(x + 1, 411, x + 24, 429, k));
    EXPECT_TRUE(all_of_colour(x + 1, 441, x + 24, 459, 15 - k));
    // A swatch is 26 by 21. Swatch 0 is itself black, so its whole 546 pixels count; the others
    // show the outline's 52 + 38 = 90. The lower row holds colours 15 down to 8, so none is black
    // inside.
    EXPECT_EQ(count_of_colour(x, 410, x + 25, 430, BLACK), k == 0 ? 26 * 21 : 2 * 26 + 2 * 19);
    EXPECT_EQ(count_of_colour(x, 440, x + 25, 460, BLACK), 2 * 26 + 2 * 19);
  }
  EXPECT_EQ(getpixel(141, 420), CYAN);  // the gap between swatches
  EXPECT_EQ(getpixel(120, 435), CYAN);  // and between the rows
}

TEST_F(ScreenTest, PatternSwatchesShowEachStyleInRed) {
  EXPECT_TRUE(all_of_colour(381, 411, 404, 429, BLACK));  // the empty style
  EXPECT_TRUE(all_of_colour(411, 411, 434, 429, RED));    // the solid style
  // Styles 0 and 1 are checked above as flat colours. Six styles fit a row: style 7 has k % 6 = 1
  // and lies at (410, 440).
  for (int k = 2; k < kFillStyleCount; ++k) {
    const int x = 380 + 30 * (k % 6);
    const int y = k < 6 ? 410 : 440;
    SCOPED_TRACE("fill style " + std::to_string(k));
    // Selecting the style makes fill_colour_at answer for it. It is asked with screen coordinates,
    // so the pattern's phase is checked as well as its shape.
    setfillstyle(k, RED);
    for (int py = y + 1; py < y + 20; ++py) {
      for (int px = x + 1; px < x + 25; ++px) ASSERT_EQ(getpixel(px, py), fill_colour_at(px, py)) << px << "," << py;
    }
    // Agreement alone would also hold if swatch and pattern were both plain background.
    EXPECT_GT(count_of_colour(x + 1, y + 1, x + 24, y + 19, RED), 0);
  }
}

TEST_F(ScreenTest, PalettesHaveRaisedFrames) {
  // The white strokes stop one pixel short of the corners they share with the dark ones: (360,
  // 405) and (105, 464) are dark grey.
  EXPECT_TRUE(all_of_colour(105, 405, 359, 405, WHITE));
  EXPECT_TRUE(all_of_colour(105, 406, 105, 463, WHITE));
  EXPECT_TRUE(all_of_colour(360, 405, 360, 464, DARKGRAY));
  EXPECT_TRUE(all_of_colour(105, 464, 360, 464, DARKGRAY));
  EXPECT_TRUE(all_of_colour(370, 405, 564, 405, WHITE));
  EXPECT_TRUE(all_of_colour(565, 405, 565, 464, DARKGRAY));
  EXPECT_TRUE(all_of_colour(370, 464, 565, 464, DARKGRAY));
}

TEST_F(ScreenTest, CanvasIsAWhiteInteriorInABlackFrame) {
  EXPECT_TRUE(all_of_colour(70, 40, 620, 40, BLACK));
  EXPECT_TRUE(all_of_colour(70, 400, 620, 400, BLACK));
  EXPECT_TRUE(all_of_colour(70, 40, 70, 400, BLACK));
  EXPECT_TRUE(all_of_colour(620, 40, 620, 400, BLACK));
  EXPECT_TRUE(all_of_colour(71, 41, 619, 399, WHITE));
  EXPECT_EQ(getpixel(621, 200), CYAN);
  EXPECT_EQ(getpixel(69, 230), CYAN);
  EXPECT_EQ(getpixel(300, 401), CYAN);
}

TEST_F(ScreenTest, MenuBarUnderABlueTitleStrip) {
  EXPECT_TRUE(all_of_colour(0, 0, 639, 19, BLUE));
  EXPECT_TRUE(all_of_colour(0, 39, 639, 39, BLUE));
  for (int x : {70, 130, 190, 250, 330, 390, 560}) EXPECT_TRUE(all_of_colour(x, 20, x, 39, BLUE)) << x;
  EXPECT_TRUE(all_of_colour(0, 20, 69, 38, LIGHTGRAY));
  EXPECT_TRUE(all_of_colour(602, 20, 639, 38, LIGHTGRAY));
  // Each label's cells hold blue glyph pixels and nothing else but grey.
  struct Label {
    int x;
    int chars;
  };
  for (const Label& l : {Label{80, 3}, Label{140, 4}, Label{200, 4}, Label{260, 8}, Label{340, 5},
                         Label{420, 6}, Label{570, 4}}) {
    const int x2 = l.x + 8 * l.chars - 1;
    // Cells are 8 by 8: the label at 80 with 3 characters covers columns 80 to 103 and 192 pixels.
    // Blue and grey adding up to that number leave no room for a third colour.
    const int blue = count_of_colour(l.x, 25, x2, 32, BLUE);
    EXPECT_GT(blue, 4 * l.chars) << l.x;
    EXPECT_EQ(blue + count_of_colour(l.x, 25, x2, 32, LIGHTGRAY), 8 * 8 * l.chars) << l.x;
  }
}

TEST_F(ScreenTest, ToolGridIsWhiteWithABlackRightAndBottomEdge) {
  EXPECT_TRUE(all_of_colour(10, 40, 10, 219, WHITE));
  EXPECT_TRUE(all_of_colour(40, 40, 40, 219, WHITE));
  EXPECT_TRUE(all_of_colour(70, 40, 70, 220, BLACK));
  EXPECT_TRUE(all_of_colour(10, 220, 70, 220, BLACK));
  for (int y : {40, 70, 100, 130, 160, 190}) EXPECT_TRUE(all_of_colour(11, y, 69, y, WHITE)) << y;
  // The pencil icon's dots, and a cell without anything in it but its icon.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(getpixel(15 + 5 * k, 45 + 5 * k), BLUE);
  EXPECT_EQ(count_of_colour(11, 41, 39, 69, BLUE), 4);
}

TEST_F(ScreenTest, TxtLabelIsCutAtTheGridLine) {
  // " TXT " from x = 10: the last T's cell spans 34..41; the right column's
  // cell and the white line at x = 40 cover what reaches x >= 40.
  EXPECT_GT(count_of_colour(34, 205, 39, 212, BLUE), 0);
  EXPECT_TRUE(all_of_colour(40, 191, 40, 219, WHITE));
  EXPECT_TRUE(all_of_colour(41, 191, 54, 219, LIGHTGRAY));
  EXPECT_TRUE(all_of_colour(11, 205, 17, 212, LIGHTGRAY));  // the leading blank
}

TEST_F(ScreenTest, TransformButtonsAndTheClipButton) {
  for (int top : {250, 290, 330}) EXPECT_TRUE(all_of_colour(10, top, 69, top, WHITE)) << top;
  EXPECT_TRUE(all_of_colour(10, 251, 10, 369, WHITE));
  EXPECT_TRUE(all_of_colour(70, 250, 70, 400, BLACK));  // one right edge for all four
  EXPECT_TRUE(all_of_colour(10, 370, 70, 370, BLACK));
  // Clip: white left line, black bottom line, grey inside, black label.
  EXPECT_TRUE(all_of_colour(10, 371, 10, 399, WHITE));
  EXPECT_TRUE(all_of_colour(10, 400, 70, 400, BLACK));
  EXPECT_TRUE(all_of_colour(11, 371, 69, 384, LIGHTGRAY));
  EXPECT_TRUE(all_of_colour(11, 393, 69, 399, LIGHTGRAY));
  EXPECT_TRUE(all_of_colour(11, 385, 24, 392, LIGHTGRAY));
  EXPECT_TRUE(all_of_colour(57, 385, 69, 392, LIGHTGRAY));
  const int ink = count_of_colour(25, 385, 56, 392, BLACK);
  EXPECT_GT(ink, 10);
  EXPECT_EQ(ink + count_of_colour(25, 385, 56, 392, LIGHTGRAY), 32 * 8);
  // Labels of the transform buttons are black too.
  for (int top : {265, 305, 345}) EXPECT_GT(count_of_colour(25, top, 56, top + 7, BLACK), 10) << top;
}

TEST_F(ScreenTest, LeavesBlackDrawingAndSolidWhiteFill) {
  EXPECT_EQ(getcolor(), BLACK);
  // The eight samples take every column of an 8 by 8 pattern once and, as 3 and 8 share no factor,
  // every row once too.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(fill_colour_at(i, 3 * i), WHITE);
}

// The cardioid's points as the icon computes them: the tip first, twice.
PixelSet cardioid_points(int x, int y, int r, int passes) {
  // The pass for k = 1 has angle 0 and r1 = 2r, which gives (x + r, y) again, so the set holds the
  // tip once. The casts cut towards zero. r must not be 0, since the step is 1 / r.
  PixelSet out{{x + r, y}};
  const double dt = 1.0 / r;
  for (int k = 1; k < passes; ++k) {
    const double th = (k - 1) * dt;
    const double r1 = r * (1 + std::cos(th));
    out.insert({static_cast<int>((x - r) + r1 * std::cos(th)), static_cast<int>(y + r1 * std::sin(th))});
  }
  return out;
}

TEST_F(ScreenTest, CardioidIconHas51PassesAndNothingElseInItsCell) {
  int passes = 0;
  for_each_cardioid_point(25, 150, 8, [&](int px, int py) {
    if (passes < 2) {
      EXPECT_EQ(std::make_pair(px, py), std::make_pair(33, 150));
    }
    ++passes;
  });
  EXPECT_EQ(passes, 51);

  PixelSet want;
  for (auto p : cardioid_points(25, 150, 8, 51)) {
    // The curve rises and falls about 1.3 r, here 10.39: 150 - 10.39 is cut to 139 and 150 + 10.39
    // to 160. To the left it reaches 25 - 8 - 2 = 15.
    EXPECT_TRUE(p.first >= 15 && p.first <= 33 && p.second >= 139 && p.second <= 160);
    if (p.second < 160) want.insert(p);  // row 160 is a grid line
  }
  EXPECT_EQ(pixels_of_colour(11, 131, 39, 159, BLUE), want);
  EXPECT_TRUE(all_of_colour(11, 160, 39, 160, WHITE));
}

TEST(Cardiod, SizeZeroPlotsTheCurveOfSizeOne) {
  test::start_memory_screen();
  int passes = 0;
  for_each_cardioid_point(300, 200, 0, [&](int, int) { ++passes; });
  EXPECT_EQ(passes, 7);
  cardiod(300, 200, 0, MAGENTA);
  // A radius of 0 would make the helper's step 1 / r infinite, so the reference set is computed
  // with radius 1.
  EXPECT_EQ(pixels_of_colour(0, 0, 639, 479, MAGENTA), cardioid_points(300, 200, 1, 7));
  EXPECT_EQ(getcolor(), MAGENTA);
}

TEST(Spiral, HalfCirclesAlternateAboutTwoCentres) {
  test::start_memory_screen();
  // The radii grow by 5, and 16 would exceed the 15 asked for. The halves join on x = 300: 200 - 1
  // and 205 - 6 are both 199, 205 + 6 and 200 + 11 both 211.
  spiral(300, 200, 15, RED);
  // Left half of radius 1 about (300,200), right half of radius 6 about
  // (300,205), left half of radius 11 about (300,200).
  EXPECT_EQ(getpixel(299, 200), RED);
  EXPECT_EQ(getpixel(306, 205), RED);
  EXPECT_EQ(getpixel(289, 200), RED);
  EXPECT_EQ(getpixel(300, 189), RED);
  EXPECT_EQ(getpixel(300, 211), RED);
  EXPECT_EQ(getpixel(294, 205), BLACK);  // no left half about the lower centre
  EXPECT_EQ(getpixel(311, 200), BLACK);  // no right half of radius 11
  // Equal counts for the whole screen and for the box around the three halves mean that no red
  // lies outside the box.
  EXPECT_EQ(count_of_colour(0, 0, 639, 479, RED), count_of_colour(289, 189, 306, 211, RED));
  EXPECT_EQ(count_of_colour(301, 189, 306, 198, RED), 0);  // the right half never rises above y = 199
}

TEST(Spiral, RadiusBelowOneDrawsNothing) {
  test::start_memory_screen();
  spiral(300, 200, 0, RED);
  spiral(300, 200, -4, RED);
  EXPECT_EQ(count_of_colour(0, 0, 639, 479, BLACK), 640 * 480);
}

}  // namespace
}  // namespace paint16
