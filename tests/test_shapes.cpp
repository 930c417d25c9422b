#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "base/session.h"
#include "platform/graphics.h"
#include "raster/bres_line.h"
#include "raster/cardioid_path.h"
#include "raster/trail.h"
#include "support/memory_screen.h"
#include "tools/cardioid.h"
#include "tools/circle.h"
#include "tools/ellipse.h"
#include "tools/line.h"
#include "tools/rect.h"
#include "tools/spiral.h"

namespace paint16 {
namespace {

using Pixels = std::vector<std::pair<int, int>>;
using test::trail_pixels;

// Offsets from the centre of every `stride`-th record: the first point of
// each mirrored plot, which is (centre + x, centre + y).
Pixels first_offsets(int xc, int yc, std::size_t stride) {
  // Records come in groups of one plot: 8 for a circle, 4 for an ellipse. Clipped pixels are not
  // recorded, so the shape must lie wholly on the canvas, or the groups shift and the wrong
  // records are picked.
  const Pixels all = trail_pixels();
  Pixels out;
  for (std::size_t i = 0; i < all.size(); i += stride)
    out.emplace_back(all[i].first - xc, all[i].second - yc);
  return out;
}

std::set<std::pair<int, int>> as_set(const Pixels& p) { return {p.begin(), p.end()}; }

class ShapesTest : public ::testing::Test {
 protected:
  void SetUp() override { test::start_memory_screen(); }
};

// ---- circle ----

TEST_F(ShapesTest, CircleOctantOffsetsInPlottingOrder) {
  const struct {
    int rad;
    Pixels offsets;
  } cases[] = {
      {0, {{0, 0}}},
      {1, {{0, 1}}},
      {3, {{0, 3}, {1, 3}, {2, 2}}},
      {5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}}},
      {10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}}},
  };
  for (const auto& c : cases) {
    del_bres_line(0);
    draw_circle(300, 200, c.rad, RED);
    EXPECT_EQ(trail_size(), 8 * c.offsets.size()) << c.rad;
    EXPECT_EQ(first_offsets(300, 200, 8), c.offsets) << c.rad;
    del_bres_line(1);
  }
}

TEST_F(ShapesTest, CirclePlotsEightMirrorsInOrder) {
  plot_cir_pt(300, 200, 2, 5, RED);
  EXPECT_EQ(trail_pixels(), (Pixels{{302, 205}, {298, 205}, {302, 195}, {298, 195},
                                    {305, 202}, {295, 202}, {305, 198}, {295, 198}}));
}

TEST_F(ShapesTest, CircleOfRadiusOneSetsFourPixelsTwiceAndWithdrawsClean) {
  putpixel(301, 200, YELLOW);
  // The radius is the distance between columns 300 and 299, so 1. Pixel (301, 200) is plotted
  // twice, and the withdrawal has to end with the yellow found by the first plot, not with the red
  // found by the second.
  bres_circle(300, 200, 299, RED);  // the pointer's column is one to the left
  EXPECT_EQ(trail_size(), 8u);
  EXPECT_EQ(as_set(trail_pixels()),
            (std::set<std::pair<int, int>>{{300, 201}, {300, 199}, {301, 200}, {299, 200}}));
  del_bres_line(1);
  EXPECT_EQ(getpixel(301, 200), YELLOW);
  EXPECT_EQ(getpixel(300, 201), BLACK);
}

TEST_F(ShapesTest, CircleIsClippedToTheCanvas) {
  draw_circle(75, 45, 10, RED);
  for (const auto& [x, y] : trail_pixels()) {
    EXPECT_GE(x, 70);
    EXPECT_GE(y, 40);
  }
  EXPECT_EQ(getpixel(65, 45), BLACK);  // left of the canvas
  EXPECT_EQ(getpixel(85, 45), RED);
  EXPECT_EQ(getpixel(75, 55), RED);
}

// ---- ellipse ----

TEST_F(ShapesTest, EllipseQuadrantOffsetsInPlottingOrder) {
  // Two walks make up the quadrant, one from (0, r2) and one from (r1, 0). With 11 by 5 the first
  // runs to (10, 2) before (11, 0) and (11, 1) follow; with 5 by 15, taller than wide, the walk
  // from (5, 0) comes first.
  const struct {
    float r1, r2;
    Pixels offsets;
  } cases[] = {
      {5, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {5, 0}, {5, 1}, {5, 2}, {4, 3}}},
      {11, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 4}, {6, 4}, {7, 4}, {8, 3}, {9, 3},
               {10, 2}, {11, 0}, {11, 1}}},
      {5, 15, {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {4, 7}, {4, 8}, {4, 9},
               {4, 10}, {3, 11}, {3, 12}, {2, 13}, {2, 14}, {0, 15}, {1, 15}}},
  };
  for (const auto& c : cases) {
    del_bres_line(0);
    bres_ellipse(300, 200, c.r1, c.r2, RED);
    EXPECT_EQ(first_offsets(300, 200, 4), c.offsets) << c.r1 << "x" << c.r2;
    del_bres_line(1);
  }
}

// Near the end of its right side the 391 by 35 ellipse goes one way with the
// decision value in single precision and another with it in double; so does
// the 35 by 391 one near the end of its bottom side.
TEST_F(ShapesTest, EllipseDecisionValueIsSinglePrecision) {
  // The centres keep the tested quadrant on the canvas: 200 + 390 = 590 is left of the right
  // border, and 10 + 390 = 400 is the bottom border. The single-precision walk steps diagonally
  // between (390, 3) and (389, 4) and leaves (389, 3) unset.
  bres_ellipse(200, 220, 391, 35, RED);
  EXPECT_EQ(getpixel(200 + 389, 220 + 4), RED);
  EXPECT_EQ(getpixel(200 + 390, 220 + 3), RED);
  EXPECT_EQ(getpixel(200 + 389, 220 + 3), BLACK);
  bres_ellipse(300, 10, 35, 391, RED);
  EXPECT_EQ(getpixel(300 + 4, 10 + 389), RED);
  EXPECT_EQ(getpixel(300 + 3, 10 + 390), RED);
  EXPECT_EQ(getpixel(300 + 3, 10 + 389), BLACK);
}

// An ellipse taller than wide is walked like the wide one with the axes
// exchanged: the same offsets in the same order, transposed.
TEST_F(ShapesTest, EllipseTallerThanWideIsTheWideOneTransposed) {
  // The largest size, 180 about (345, 220), reaches rows 40 and 400, exactly the canvas borders.
  // Nothing is clipped, so every fourth record is still the first of its plot.
  const float sizes[][2] = {{2, 1}, {6, 5}, {11, 5}, {15, 5}, {40, 7}, {97, 96}, {170, 23}, {180, 134}, {179, 1}};
  for (const auto& [wide, narrow] : sizes) {
    del_bres_line(0);
    bres_ellipse(345, 220, wide, narrow, RED);
    Pixels transposed;
    for (const auto& [x, y] : first_offsets(345, 220, 4)) transposed.emplace_back(y, x);
    del_bres_line(1);
    bres_ellipse(345, 220, narrow, wide, RED);
    EXPECT_EQ(first_offsets(345, 220, 4), transposed) << narrow << "x" << wide;
    del_bres_line(1);
  }
}

TEST_F(ShapesTest, EllipsePlotsFourMirrorsInOrder) {
  plot_ellipse_points(300, 200, 3, 7, RED);
  EXPECT_EQ(trail_pixels(), (Pixels{{303, 207}, {297, 207}, {303, 193}, {297, 193}}));
}

TEST_F(ShapesTest, EllipseWithEqualSemiAxesIsTheCircle) {
  // The two walks record their pixels in different orders, so sets are compared. From r = 181 the
  // shapes pass the top and bottom borders, as 220 - 181 = 39, and both have to be clipped alike.
  for (int r = 5; r <= 185; r += 2) {
    del_bres_line(0);
    bres_ellipse(345, 220, static_cast<float>(r), static_cast<float>(r), RED);
    const auto ellipse = as_set(trail_pixels());
    del_bres_line(1);
    draw_circle(345, 220, r, RED);
    EXPECT_EQ(ellipse, as_set(trail_pixels())) << r;
    del_bres_line(1);
  }
}

// ---- cardioid ----

TEST_F(ShapesTest, CardioidOfSizeZeroIsTheCurveOfSizeOne) {
  bres_cardiod(300, 200, 0, BLUE);
  // Traced for the third point: angle 1 gives r1 = 1 + 0.54 = 1.54, so x = 299 + 0.83 and y = 200
  // + 1.30, cut to (299, 201). Angle 0 comes twice, hence the doubled tip.
  EXPECT_EQ(trail_pixels(), (Pixels{{301, 200}, {301, 200}, {299, 201}, {298, 200},
                                    {298, 200}, {298, 199}, {299, 198}}));
  EXPECT_EQ(getcolor(), BLUE);
}

TEST_F(ShapesTest, CardioidFollowsTheIconsPoints) {
  // The palette icon's size: 51 passes, all of them plotted.
  Pixels icon;
  for_each_cardioid_point(300, 200, 8, [&](int x, int y) { icon.emplace_back(x, y); });
  bres_cardiod(300, 200, 8, BLUE);
  EXPECT_EQ(icon.size(), 51u);
  EXPECT_EQ(trail_pixels(), icon);
  EXPECT_EQ(icon[0], std::pair(308, 200));
  EXPECT_EQ(icon[1], std::pair(308, 200));
}

// The curve closes with a small overlap: the angle runs while it is at most
// 6.343, a little more than a full turn, in steps of 1/r added one by one.
TEST_F(ShapesTest, CardioidRunsALittleMoreThanAFullTurn) {
  // At r = 100 the angles 0 to 6.34 make 635 passes. At r = 1000 exact steps would make 6344,
  // counting 6.343 itself; the expected 6343 comes from the rounding that the additions pile up,
  // so replacing the running sum by k / r could change the count.
  const struct {
    int r, passes;
  } cases[] = {{1, 7}, {100, 635}, {1000, 6343}, {3000, 19029}};
  for (const auto& c : cases) {
    int passes = 0;
    for_each_cardioid_point(300, 200, c.r, [&](int, int) { ++passes; });
    EXPECT_EQ(passes, c.passes) << c.r;
  }
}

TEST_F(ShapesTest, CardioidKeepsRightOfColumn100) {
  Pixels all;
  for_each_cardioid_point(110, 200, 20, [&](int x, int y) { all.emplace_back(x, y); });
  // The curve reaches left to about 110 - 20 - 5 = 85. What lies left of column 100 is skipped,
  // although the canvas begins at 70. The ASSERT_LT below makes sure that some points really are
  // skipped.
  bres_cardiod(110, 200, 20, BLUE);
  Pixels expected;
  for (const auto& p : all)
    if (p.first >= 100) expected.push_back(p);
  ASSERT_LT(expected.size(), all.size());
  EXPECT_EQ(trail_pixels(), expected);
  EXPECT_EQ(getpixel(99, 200), BLACK);
}

// ---- spiral ----

// The trail that bres_line leaves for a chain through `samples`.
Pixels chain(const Pixels& samples) {
  // Uses and empties the same trail as the shape under test, so its result has to be taken before
  // draw_spiral runs.
  del_bres_line(0);
  int x3 = samples[0].first, y3 = samples[0].second;
  bres_line(x3, y3, x3, y3, GREEN);  // the first segment runs from the centre to itself
  for (std::size_t i = 1; i < samples.size(); ++i) {
    bres_line(x3, y3, samples[i].first, samples[i].second, GREEN);
    x3 = samples[i].first;
    y3 = samples[i].second;
  }
  Pixels out = trail_pixels();
  del_bres_line(1);
  return out;
}

TEST_F(ShapesTest, SpiralJoinsItsSamplesUntilOneReachesTheExtent) {
  // The listed samples stop at the first one r or more columns from the centre: for r = 3, (301,
  // 204) is 4 rows away and does not end the curve, (296, 207) is 4 columns away and does.
  const struct {
    int r;
    Pixels samples;
  } cases[] = {
      {0, {{300, 200}}},
      {1, {{300, 200}, {300, 200}, {301, 200}}},
      {3, {{300, 200}, {300, 200}, {301, 200}, {302, 202}, {302, 203}, {301, 204}, {300, 205},
           {298, 206}, {296, 207}}},
  };
  for (const auto& c : cases) {
    const Pixels expected = chain(c.samples);
    draw_spiral(300, 200, c.r, GREEN);
    EXPECT_EQ(trail_pixels(), expected) << c.r;
    del_bres_line(1);
  }
  EXPECT_EQ(chain(cases[2].samples).size(), 18u);
}

// ---- the tools' drags ----

struct ToolCase {
  const char* name;
  void (*tool)(int, int, int);
};

// Every tool drags across a committed picture and leaves no trace of its
// earlier previews, only the last shape.
TEST_F(ShapesTest, DraggingOverEarlierDrawingLeavesItIntact) {
  const ToolCase tools[] = {{"line", drawline},       {"rect", drawrect},
                            {"circle", drawcircle},   {"ellipse", drawellipse},
                            {"cardioid", drawcardiod}, {"spiral", drawspiral}};
  for (const ToolCase& t : tools) {
    // Draw the last shape alone to know its pixels.
    test::start_memory_screen("mouse 330 230 0\n");
    t.tool(300, 200, LIGHTBLUE);
    const Framebuffer alone = framebuffer();

    // Three positions with the button held, then a release at the point used above, so that the
    // last shapes of both runs match.
    test::start_memory_screen(
        "mouse 350 260 1\nmouse 420 150 1\nmouse 250 300 1\nmouse 330 230 0\n");
    for (int x = 200; x <= 450; ++x) putpixel(x, 210, MAGENTA);
    for (int y = 100; y <= 350; ++y) putpixel(340, y, BROWN);
    t.tool(300, 200, LIGHTBLUE);
    EXPECT_EQ(trail_size(), 0u) << t.name;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int last = alone[static_cast<std::size_t>(y) * kScreenWidth + x];
        // Brown is asked first because its line was drawn second and covers the magenta one at
        // (340, 210).
        const int picture = x == 340 && y >= 100 && y <= 350 ? BROWN
                            : y == 210 && x >= 200 && x <= 450 ? MAGENTA
                                                                 : BLACK;
        ASSERT_EQ(getpixel(x, y), last != BLACK ? last : picture)
            << t.name << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(ShapesTest, PressAndReleaseWithoutMovingDrawsNothing) {
  const ToolCase tools[] = {{"line", drawline},       {"rect", drawrect},
                            {"circle", drawcircle},   {"ellipse", drawellipse},
                            {"cardioid", drawcardiod}, {"spiral", drawspiral}};
  for (const ToolCase& t : tools) {
    test::start_memory_screen("mouse 300 200 1 5\nmouse 300 200 0\n");
    const Framebuffer before = framebuffer();
    t.tool(300, 200, LIGHTBLUE);
    EXPECT_EQ(framebuffer(), before) << t.name;
  }
}

// ---- fills ----

void choose_fill(int s) {
  session.pattern = true;
  session.style = s;
}

TEST_F(ShapesTest, RectangleFillsOnlyWhenReleasedOnTheCanvas) {
  const struct {
    const char* name;
    const char* script;
    bool filled;
  } cases[] = {
      {"inside", "mouse 320 230 0\n", true},
      {"on the border", "mouse 620 400 0\n", true},
      {"outside", "mouse 630 230 0\n", false},
  };
  for (const auto& c : cases) {
    test::start_memory_screen(c.script);
    choose_fill(SOLID_FILL);
    drawrect(300, 200, RED);
    // (310, 210) is inside all three rectangles and off their outlines, so its colour tells filled
    // from unfilled.
    EXPECT_EQ(getpixel(310, 210) == RED, c.filled) << c.name;
    EXPECT_EQ(getpixel(300, 200), RED) << c.name;  // the outline, kept either way
  }
}

TEST_F(ShapesTest, RectangleFillCoversItsOutlineWithThePattern) {
  test::start_memory_screen("mouse 320 230 0\n");
  // The empty style paints black, so both the yellow pixel inside and the red outline have to
  // vanish under the fill.
  choose_fill(EMPTY_FILL);
  putpixel(310, 210, YELLOW);
  drawrect(300, 200, RED);
  for (int y = 200; y <= 230; ++y)
    for (int x = 300; x <= 320; ++x) ASSERT_EQ(getpixel(x, y), BLACK) << x << "," << y;
  EXPECT_EQ(getcolor(), RED);
}

TEST_F(ShapesTest, RectangleWithoutMovingFillsThePressPixel) {
  test::start_memory_screen("mouse 300 200 0\n");
  choose_fill(SOLID_FILL);
  drawrect(300, 200, RED);
  EXPECT_EQ(getpixel(300, 200), RED);
  EXPECT_EQ(getpixel(301, 200), BLACK);
}

TEST_F(ShapesTest, CircleAndEllipseFillOnlyClearOfTheirFillBoxes) {
  using Tool = void (*)(int, int, int);
  // The circle's radius is the pointer's horizontal distance. A circle that meets a side of the
  // fill box is not filled: 80 + 21 = 101 touches it, while 80 + 15 = 95 stays wholly to the left
  // and fills; 60 - 18 = 42 fills, 60 - 19 = 41 does not. For the ellipse a drag of 5 columns
  // gives a semi-axis of 15, so it ends at 95, short of 104.
  const struct {
    const char* name;
    Tool tool;
    int x, y;
    const char* script;
    bool filled;
  } cases[] = {
      {"circle well inside", drawcircle, 300, 200, "mouse 320 200 0\n", true},
      {"circle left of x 101, beyond the canvas", drawcircle, 80, 200, "mouse 95 200 0\n", true},
      {"circle touching x 101", drawcircle, 80, 200, "mouse 101 200 0\n", false},
      {"circle near the top", drawcircle, 300, 60, "mouse 318 60 0\n", true},
      {"circle too near the top", drawcircle, 300, 60, "mouse 319 60 0\n", false},
      {"circle centre on x 619", drawcircle, 619, 200, "mouse 619 200 0\n", false},
      {"circle centre on y 40 with radius 0", drawcircle, 300, 40, "mouse 300 40 0\n", true},
      {"ellipse without a move", drawellipse, 300, 200, "mouse 300 200 0\n", true},
      {"ellipse well inside", drawellipse, 300, 200, "mouse 330 220 0\n", true},
      {"ellipse left of x 104, beyond the canvas", drawellipse, 80, 200, "mouse 85 200 0\n", true},
      {"ellipse reaching x 104", drawellipse, 80, 200, "mouse 92 200 0\n", false},
      {"ellipse too near the bottom", drawellipse, 300, 380, "mouse 300 388 0\n", false},
      {"ellipse centre on y 44", drawellipse, 300, 44, "mouse 300 44 0\n", false},
  };
  for (const auto& c : cases) {
    test::start_memory_screen(c.script);
    choose_fill(SOLID_FILL);
    c.tool(c.x, c.y, GREEN);
    // An unmoved release draws no outline, and the outlines of the moved ones miss the centre, so
    // green at the centre can only come from the fill.
    EXPECT_EQ(getpixel(c.x, c.y) == GREEN, c.filled) << c.name;
  }
  // About x = 80, the circle of radius 15 reaches x = 65 and the ellipse of
  // semi-axis 15 (k = 10) x = 65 too, left of the canvas.
  test::start_memory_screen("mouse 95 200 0\n");
  choose_fill(SOLID_FILL);
  drawcircle(80, 200, GREEN);
  // Columns 66 to 69 lie outside the canvas, where plotted outlines are clipped; the fill is not
  // held to that border.
  EXPECT_EQ(getpixel(66, 200), GREEN);
  EXPECT_EQ(getpixel(69, 200), GREEN);
  test::start_memory_screen("mouse 85 200 0\n");
  choose_fill(SOLID_FILL);
  drawellipse(80, 200, GREEN);
  EXPECT_EQ(getpixel(67, 200), GREEN);
}

TEST_F(ShapesTest, EllipseLeavesTheDrawingColourAlone) {
  test::start_memory_screen("mouse 320 200 1\nmouse 330 210 0\n");
  setcolor(CYAN);
  drawellipse(300, 200, GREEN);
  EXPECT_EQ(getcolor(), CYAN);
  // A drag of 30 columns gives the semi-axis 65. The rectangle and the cardioid leave their own
  // colour current; the ellipse does not.
  EXPECT_EQ(getpixel(300 + 65, 200), GREEN);
}

}  // namespace
}  // namespace paint16
