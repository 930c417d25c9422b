#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "region/flood.h"
#include "support/memory_screen.h"

namespace paint16 {
namespace {

constexpr int kLeft = 300;  // where the small pictures are put on the screen
constexpr int kTop = 200;

// Paints a picture on the black screen: '.' white, '#' black, 'r' red.
void paint_picture(const std::vector<std::string>& rows) {
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
      const char c = rows[y][x];
      putpixel(kLeft + x, kTop + y, c == '.' ? WHITE : c == 'r' ? RED : BLACK);
    }
  }
}

std::vector<std::string> read_picture(int width, int height) {
  std::vector<std::string> rows(height, std::string(width, '?'));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int c = getpixel(kLeft + x, kTop + y);
      rows[y][x] = c == WHITE ? '.' : c == BLACK ? '#' : c == RED ? 'r' : '?';
    }
  }
  return rows;
}

struct FillCase {
  const char* name;
  std::vector<std::string> before;
  int seed_x, seed_y;  // within the picture
  std::vector<std::string> after;
};

TEST(FloodFillTest, FillsExactlyTheFourConnectedArea) {
  const FillCase cases[] = {
      {"isolated pixel", {"###", "#.#", "###"}, 1, 1, {"###", "#r#", "###"}},
      {"diagonal contact", {".#", "#."}, 0, 0, {"r#", "#."}},
      {"closed outline",
       {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."},
       3, 2,
       {".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#####.", "......."}},
      {"gap of one pixel",
       {".......", ".#####.", ".#...#.", ".#.....", ".#####.", "......."},
       3, 2,
       {"rrrrrrr", "r#####r", "r#rrr#r", "r#rrrrr", "r#####r", "rrrrrrr"}},
  };
  for (const FillCase& c : cases) {
    test::start_memory_screen();
    paint_picture(c.before);
    const int width = static_cast<int>(c.before[0].size());
    const int height = static_cast<int>(c.before.size());
    ffill(kLeft + c.seed_x, kTop + c.seed_y, WHITE, RED);
    EXPECT_EQ(read_picture(width, height), c.after) << c.name;
  }
}

TEST(FloodFillTest, ToolTakesThePressedColourAndRestoresTheCursor) {
  test::start_memory_screen();
  paint_picture({"#####", "#...#", "#.r.#", "#...#", "#####"});
  mouse_show();
  EXPECT_EQ(fldfill(kLeft + 1, kTop + 1, GREEN), 1);
  EXPECT_TRUE(mouse_visible());
  for (int y = 1; y <= 3; ++y) {
    for (int x = 1; x <= 3; ++x) {
      EXPECT_EQ(getpixel(kLeft + x, kTop + y), x == 2 && y == 2 ? RED : GREEN) << x << "," << y;
    }
  }
  EXPECT_EQ(getpixel(kLeft, kTop), BLACK);
}

TEST(FloodFillTest, PressOnTheCurrentColourChangesNothing) {
  test::start_memory_screen();
  paint_picture({"#.#", ".r.", "#.#"});
  const Framebuffer before = framebuffer();
  fldfill(kLeft + 1, kTop + 1, RED);
  fldfill(kLeft, kTop, BLACK);
  EXPECT_EQ(framebuffer(), before);
}

TEST(FloodFillTest, AreaReachingTheScreenEdgeEndsAtIt) {
  test::start_memory_screen();
  // A white frame round the whole screen edge, one pixel wide.
  for (int x = 0; x < kScreenWidth; ++x) {
    putpixel(x, 0, WHITE);
    putpixel(x, kScreenHeight - 1, WHITE);
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    putpixel(0, y, WHITE);
    putpixel(kScreenWidth - 1, y, WHITE);
  }
  ffill(kScreenWidth - 1, kScreenHeight - 1, WHITE, BLUE);
  long blue = 0;
  for (const auto c : framebuffer()) blue += c == BLUE;
  EXPECT_EQ(blue, 2 * kScreenWidth + 2 * (kScreenHeight - 2));
  EXPECT_EQ(getpixel(1, 1), BLACK);

  // The rest: the whole black interior, from the far corner.
  ffill(1, 1, BLACK, GREEN);
  for (int y = 1; y < kScreenHeight - 1; ++y) {
    for (int x = 1; x < kScreenWidth - 1; ++x) ASSERT_EQ(getpixel(x, y), GREEN) << x << "," << y;
  }
}

TEST(FloodFillTest, SeedOffTheScreenPaintsNothing) {
  test::start_memory_screen();
  const Framebuffer before = framebuffer();
  ffill(-1, 10, BLACK, RED);
  ffill(10, kScreenHeight, BLACK, RED);
  EXPECT_EQ(framebuffer(), before);
}

// With the queue capped, the fill stops early; what it painted shows that it
// grew breadth first, in rings round the seed.
TEST(FloodFillTest, QueueThatCannotGrowEndsTheFillInRings) {
  test::start_memory_screen();
  set_fill_queue_limit(512);
  ffill(320, 240, BLACK, RED);
  set_fill_queue_limit(0);
  int nearest_unpainted = 1 << 20;
  int farthest_painted = 0;
  long painted = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int d = std::abs(x - 320) + std::abs(y - 240);
      if (getpixel(x, y) == RED) {
        ++painted;
        farthest_painted = std::max(farthest_painted, d);
      } else {
        nearest_unpainted = std::min(nearest_unpainted, d);
      }
    }
  }
  EXPECT_LT(painted, long{kScreenWidth} * kScreenHeight);
  EXPECT_GT(nearest_unpainted, 50) << "a frontier of 512 points lies far out";
  EXPECT_LE(farthest_painted, nearest_unpainted + 1);

  // The queue works again once memory is back.
  ffill(0, 0, BLACK, RED);
  for (const auto c : framebuffer()) ASSERT_EQ(c, RED);
}

}  // namespace
}  // namespace paint16
