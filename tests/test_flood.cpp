#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <random>
#include <string>
#include <utility>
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
  fldfill(kLeft + 1, kTop + 1, GREEN);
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

// The plain rule: breadth first from the seed over a queue of points, each
// painted when it is queued. Points off the screen never belong to the area.
Framebuffer breadth_first_fill(Framebuffer fb, int x, int y, int background_color, int fill_color) {
  const auto paint = static_cast<std::uint8_t>(fill_color & 15);
  if (background_color == fill_color || paint == background_color || !on_screen(x, y)) return fb;
  auto at = [&fb](int px, int py) -> std::uint8_t& { return fb[static_cast<std::size_t>(py) * kScreenWidth + px]; };
  std::deque<std::pair<int, int>> queue{{x, y}};
  at(x, y) = paint;
  while (!queue.empty()) {
    const auto [px, py] = queue.front();
    queue.pop_front();
    const int next[4][2] = {{px, py - 1}, {px + 1, py}, {px, py + 1}, {px - 1, py}};
    for (const auto& n : next) {
      if (on_screen(n[0], n[1]) && at(n[0], n[1]) == background_color) {
        at(n[0], n[1]) = paint;
        queue.push_back({n[0], n[1]});
      }
    }
  }
  return fb;
}

// Random pictures of a few colours, dense enough in one of them that its
// areas wind across the screen and reach its edges.
void paint_random_picture(std::mt19937& rng, int colours, int background_percent) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> other(0, colours - 1);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) putpixel(x, y, percent(rng) < background_percent ? WHITE : other(rng));
  }
}

TEST(FloodFillTest, PaintsThePixelsOfTheBreadthFirstFill) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> any_x(0, kScreenWidth - 1);
  std::uniform_int_distribution<int> any_y(0, kScreenHeight - 1);
  const int fill_colours[] = {RED, BLACK, 16 + RED, 255, 16 + WHITE, -1};
  for (int picture = 0; picture < 24; ++picture) {
    test::start_memory_screen();
    paint_random_picture(rng, 2 + picture % 3, 55 + picture % 4 * 5);
    // One seed on each edge of the screen, at its corners in every fourth
    // picture, and two anywhere.
    const bool corners = picture % 4 == 0;
    const std::pair<int, int> seeds[] = {
        {0, corners ? 0 : any_y(rng)},
        {corners ? kScreenWidth - 1 : any_x(rng), 0},
        {kScreenWidth - 1, corners ? kScreenHeight - 1 : any_y(rng)},
        {corners ? 0 : any_x(rng), kScreenHeight - 1},
        {any_x(rng), any_y(rng)},
        {any_x(rng), any_y(rng)},
    };
    for (int seed = 0; seed < static_cast<int>(std::size(seeds)); ++seed) {
      const auto [x, y] = seeds[seed];
      const int fill = fill_colours[(picture + seed) % std::size(fill_colours)];
      // The pressed colour mostly, and now and then one the seed does not have.
      const int background = seed == 5 ? (getpixel(x, y) + 1) % 16 : getpixel(x, y);
      const Framebuffer expected = breadth_first_fill(framebuffer(), x, y, background, fill);
      ffill(x, y, background, fill);
      ASSERT_TRUE(framebuffer() == expected) << "picture " << picture << ", seed (" << x << ", " << y
                                             << "), background " << background << ", fill " << fill;
    }
  }
}

// The library's floodfill goes by the same spans as the tool: on random
// pictures it paints every pixel joined to the seed that is not of the border
// colour, the area winding across the screen for one border and falling
// into small islands for the other.
TEST(FloodFillTest, TheLibrarysFillPaintsUpToTheBorderOnRandomPictures) {
  std::mt19937 rng(4321);
  std::uniform_int_distribution<int> any_x(0, kScreenWidth - 1);
  std::uniform_int_distribution<int> any_y(0, kScreenHeight - 1);
  for (int picture = 0; picture < 8; ++picture) {
    test::start_memory_screen();
    paint_random_picture(rng, 2 + picture % 3, 55 + picture % 4 * 5);
    const int border = picture % 2 ? WHITE : BLACK;
    int x = any_x(rng);
    int y = any_y(rng);
    while (getpixel(x, y) == border) x = any_x(rng), y = any_y(rng);

    Framebuffer expected = framebuffer();
    std::vector<bool> seen(expected.size(), false);
    const auto index = [](int px, int py) { return static_cast<std::size_t>(py) * kScreenWidth + px; };
    std::deque<std::pair<int, int>> queue{{x, y}};
    seen[index(x, y)] = true;
    while (!queue.empty()) {
      const auto [px, py] = queue.front();
      queue.pop_front();
      expected[index(px, py)] = LIGHTMAGENTA;
      const int next[4][2] = {{px, py - 1}, {px + 1, py}, {px, py + 1}, {px - 1, py}};
      for (const auto& n : next) {
        if (on_screen(n[0], n[1]) && !seen[index(n[0], n[1])] && getpixel(n[0], n[1]) != border) {
          seen[index(n[0], n[1])] = true;
          queue.push_back({n[0], n[1]});
        }
      }
    }
    setfillstyle(SOLID_FILL, LIGHTMAGENTA);
    floodfill(x, y, border);
    ASSERT_TRUE(framebuffer() == expected) << "picture " << picture << ", seed (" << x << ", " << y << ")";
  }
}

TEST(FloodFillTest, BackgroundNoPixelCanHavePaintsTheSeedAlone) {
  for (const int background : {16, 256, -1}) {
    test::start_memory_screen();
    Framebuffer expected = framebuffer();
    expected[static_cast<std::size_t>(100) * kScreenWidth + 200] = RED;
    ffill(200, 100, background, RED);
    EXPECT_TRUE(framebuffer() == expected) << background;
  }
}

// Only the rows the fill painted change, and the device is told no more.
TEST(FloodFillTest, ReportsOnlyTheRectangleItPainted) {
  test::start_memory_screen();
  ChangeAccount changes;
  changes.open();
  paint_picture({"#####", "#...#", "#.#.#", "#...#", "#####"});
  Rect changed;
  changes.take(&changed);
  ffill(kLeft + 1, kTop + 1, WHITE, RED);
  ASSERT_TRUE(changes.take(&changed));
  EXPECT_EQ(changed, (Rect{kLeft + 1, kTop + 1, kLeft + 3, kTop + 3}));
}

constexpr std::size_t kScreenBytes = std::size_t{kScreenWidth} * kScreenHeight;

// A fill without memory for its copy of the screen paints nothing; one whose
// pending spans cannot grow ends early and keeps what it painted, all of it
// within the area; once memory is back the fill runs to its end.
TEST(FloodFillTest, FillThatRunsOutOfMemoryKeepsWhatItPainted) {
  test::start_memory_screen();
  // A comb: columns of black joined at the bottom, so the fill has many
  // branches pending at once.
  setfillstyle(SOLID_FILL, WHITE);
  for (int x = 0; x < kScreenWidth; x += 2) bar(x, 0, x, kScreenHeight - 2);
  const Framebuffer before = framebuffer();
  ffill(1, 10, BLACK, RED, kScreenBytes - 1);
  EXPECT_TRUE(framebuffer() == before);

  const Framebuffer whole = breadth_first_fill(before, 1, 10, BLACK, RED);
  for (const std::size_t budget : {kScreenBytes, kScreenBytes + 2048}) {
    test::start_memory_screen();
    write_block(kScreenRect, before.data());
    ffill(1, 10, BLACK, RED, budget);
    long painted = 0;
    long area = 0;
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
      area += whole[i] == RED;
      if (framebuffer()[i] == RED) {
        ++painted;
        ASSERT_EQ(whole[i], RED) << "painted outside the area at " << i;
      } else {
        ASSERT_EQ(framebuffer()[i], before[i]) << i;
      }
    }
    EXPECT_EQ(getpixel(1, 10), RED) << budget;
    EXPECT_LT(painted, area) << budget;
  }

  write_block(kScreenRect, before.data());
  ffill(1, 10, BLACK, RED);
  EXPECT_TRUE(framebuffer() == whole);
}

}  // namespace
}  // namespace paint16
