/*
 * Lines from bres_line() are checked pixel by pixel, in the order trail_pixels() gives them. Three
 * of the tests go through draw(), which returns the pixels of one segment, so that fixed lists,
 * swapped end points and whole families of segments compare as plain vectors. The other test reads
 * the screen and the drawing colour directly. The trail is shared by successive calls, so draw()
 * puts each segment between two calls of del_bres_line().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "raster/bres_line.h"
#include "raster/trail.h"
#include "support/memory_screen.h"

namespace paint16 {
namespace {

using Pixels = std::vector<std::pair<int, int>>;
using test::trail_pixels;

Pixels draw(int x1, int y1, int x2, int y2) {
  del_bres_line(0);
  bres_line(x1, y1, x2, y2, LIGHTRED);
  // Copied before the closing del_bres_line(1), while the trail still describes this segment.
  Pixels out = trail_pixels();
  del_bres_line(1);
  return out;
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  // In drawing order, not as a set; an empty list means that nothing may be drawn.
  Pixels expected;
};

class BresLineTest : public ::testing::Test {
 protected:
  void SetUp() override { test::start_memory_screen(); }
};

TEST_F(BresLineTest, PixelsInOrder) {
  // The slope is 2/5, so the exact rows are 100, 100.4, 100.8, 101.2, 101.6 and 102, each rounded
  // to the nearest.
  const Pixels shallow{{100, 100}, {101, 100}, {102, 101}, {103, 101}, {104, 102}, {105, 102}};
  const Pixels steep{{200, 100}, {199, 101}, {199, 102}, {198, 103},
                     {198, 104}, {197, 105}, {197, 106}};
  // The swapped cases share one list, because a line runs along its longer axis in increasing
  // order whichever end comes first. The one exception is a vertical line of length 1, which sets
  // just its first end point. The canvas runs from 70 to 620 across and from 40 to 400 down, frame
  // included; clipping drops pixels outside it without moving the others.
  const LineCase cases[] = {
      {"shallow", 100, 100, 105, 102, shallow},
      {"shallow swapped", 105, 102, 100, 100, shallow},
      {"steep opposite", 200, 100, 197, 106, steep},
      {"steep swapped", 197, 106, 200, 100, steep},
      {"one point", 300, 300, 300, 300, {{300, 300}}},
      {"vertical of 1 down", 300, 300, 300, 301, {{300, 300}}},
      {"vertical of 1 up", 300, 301, 300, 300, {{300, 301}}},
      {"vertical up runs down", 250, 203, 250, 200, {{250, 200}, {250, 201}, {250, 202}, {250, 203}}},
      {"horizontal right to left", 253, 90, 250, 90, {{250, 90}, {251, 90}, {252, 90}, {253, 90}}},
      {"diagonal", 300, 300, 297, 303, {{297, 303}, {298, 302}, {299, 301}, {300, 300}}},
      {"clipped left", 66, 200, 72, 200, {{70, 200}, {71, 200}, {72, 200}}},
      {"clipped at the corner", 67, 37, 72, 42, {{70, 40}, {71, 41}, {72, 42}}},
      {"clipped bottom right", 618, 398, 623, 403, {{618, 398}, {619, 399}, {620, 400}}},
      // From a frame line outwards only the end point on the frame is left.
      {"from the left frame leftwards", 70, 200, 60, 200, {{70, 200}}},
      {"from the right frame rightwards", 620, 200, 630, 200, {{620, 200}}},
      {"from the top frame upwards", 300, 40, 300, 30, {{300, 40}}},
      {"from the bottom frame downwards", 300, 400, 300, 410, {{300, 400}}},
      {"wholly outside", 0, 0, 60, 30, {}},
      {"below the canvas", 100, 401, 500, 470, {}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(draw(c.x1, c.y1, c.x2, c.y2), c.expected) << c.name;
  }
}

// A decision value of exactly 0 moves the minor coordinate. Segments from
// (300, 200) in every octant whose decision value meets 0; the pixels come
// along the major axis in increasing order whichever end is first.
TEST_F(BresLineTest, TiesMoveTheMinorCoordinateInEveryOctant) {
  // Offsets are relative to (300, 200). For {4, 1} the exact height at x = 2 is half a pixel, and
  // the line moves to 1 there. For {-4, 1} it starts at the left end, at height 1, so the same tie
  // at x = -2 moves it to 0.
  const struct {
    int dx, dy;
    Pixels offsets;
  } cases[] = {
      {4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
      {1, 2, {{0, 0}, {1, 1}, {1, 2}}},
      {-4, 1, {{-4, 1}, {-3, 1}, {-2, 0}, {-1, 0}, {0, 0}}},
      {-4, 2, {{-4, 2}, {-3, 1}, {-2, 1}, {-1, 0}, {0, 0}}},
      {-2, 1, {{-2, 1}, {-1, 0}, {0, 0}}},
      {-1, 4, {{0, 0}, {0, 1}, {-1, 2}, {-1, 3}, {-1, 4}}},
      {-2, 4, {{0, 0}, {-1, 1}, {-1, 2}, {-2, 3}, {-2, 4}}},
      {-1, 2, {{0, 0}, {-1, 1}, {-1, 2}}},
      {4, -1, {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -1}}},
      {4, -2, {{0, 0}, {1, -1}, {2, -1}, {3, -2}, {4, -2}}},
      {2, -1, {{0, 0}, {1, -1}, {2, -1}}},
      {1, -4, {{1, -4}, {1, -3}, {0, -2}, {0, -1}, {0, 0}}},
      {2, -4, {{2, -4}, {1, -3}, {1, -2}, {0, -1}, {0, 0}}},
      {1, -2, {{1, -2}, {0, -1}, {0, 0}}},
      {-4, -1, {{-4, -1}, {-3, -1}, {-2, 0}, {-1, 0}, {0, 0}}},
      {-4, -2, {{-4, -2}, {-3, -1}, {-2, -1}, {-1, 0}, {0, 0}}},
      {-2, -1, {{-2, -1}, {-1, 0}, {0, 0}}},
      {-1, -4, {{-1, -4}, {-1, -3}, {0, -2}, {0, -1}, {0, 0}}},
      {-2, -4, {{-2, -4}, {-1, -3}, {-1, -2}, {0, -1}, {0, 0}}},
      {-1, -2, {{-1, -2}, {0, -1}, {0, 0}}},
  };
  for (const auto& c : cases) {
    Pixels expected;
    for (const auto& [dx, dy] : c.offsets) expected.emplace_back(300 + dx, 200 + dy);
    EXPECT_EQ(draw(300, 200, 300 + c.dx, 200 + c.dy), expected) << c.dx << "," << c.dy;
    // The swapped line must give the same list, not the reversed one.
    EXPECT_EQ(draw(300 + c.dx, 200 + c.dy, 300, 200), expected) << c.dx << "," << c.dy << " swapped";
  }
}

TEST_F(BresLineTest, SetsPixelsAndDrawingColourAndLeavesTheRestAlone) {
  // A colour other than CYAN first, so that CYAN below can come only from bres_line().
  setcolor(WHITE);
  bres_line(60, 100, 80, 100, CYAN);
  EXPECT_EQ(getcolor(), CYAN);
  // The columns from 60 to 69 lie left of the canvas and must stay black, while the end point 80
  // is drawn.
  for (int x = 60; x <= 80; ++x) EXPECT_EQ(getpixel(x, 100), x >= 70 ? CYAN : BLACK) << x;
  EXPECT_EQ(getpixel(81, 100), BLACK);
}

// Every segment around a point: max(dx, dy) + 1 pixels, both ends among them,
// one step along the major axis at a time, the same order either way round.
TEST_F(BresLineTest, EverySegmentAroundAPointIsConnectedAndSymmetric) {
  // With offsets up to 14 the segments stay well inside the canvas, so clipping cannot shorten
  // them.
  const int xc = 300, yc = 200;
  for (int dy = -14; dy <= 14; ++dy) {
    for (int dx = -14; dx <= 14; ++dx) {
      const int x2 = xc + dx, y2 = yc + dy;
      const Pixels fwd = draw(xc, yc, x2, y2);
      // The count below would ask for 2 pixels here.
      if (dx == 0 && std::abs(dy) == 1) continue;  // only the first end point is set
      // For dx = -5 and dy = 3 this is 5 + 1 = 6; for the single point it is 1.
      const std::size_t n = static_cast<std::size_t>(std::max(std::abs(dx), std::abs(dy))) + 1;
      ASSERT_EQ(fwd.size(), n) << dx << "," << dy;
      EXPECT_NE(std::find(fwd.begin(), fwd.end(), std::pair{xc, yc}), fwd.end());
      EXPECT_NE(std::find(fwd.begin(), fwd.end(), std::pair{x2, y2}), fwd.end());
      // Exact diagonals count as x-major: with dx = -3 and dy = 3 the line runs left to right
      // while y falls, so only x steps by +1.
      const bool x_major = std::abs(dx) >= std::abs(dy) && !(dx == 0);
      for (std::size_t i = 1; i < fwd.size(); ++i) {
        const int sx = fwd[i].first - fwd[i - 1].first;
        const int sy = fwd[i].second - fwd[i - 1].second;
        // Exactly +1, not just a distance of 1, which fixes the direction as well as the absence
        // of gaps.
        EXPECT_EQ(x_major ? sx : sy, 1) << dx << "," << dy;
        // The other coordinate may stay or move by one either way, so successive pixels touch at
        // least at a corner.
        EXPECT_LE(std::abs(x_major ? sy : sx), 1) << dx << "," << dy;
      }
      EXPECT_EQ(draw(x2, y2, xc, yc), fwd) << dx << "," << dy;
    }
  }
}

}  // namespace
}  // namespace paint16
