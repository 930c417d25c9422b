#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/trail.h"
#include "shell/option.h"
#include "io/pixel_stream.h"
#include "io/scratch_file.h"
#include "support/memory_screen.h"
#include "support/replay_run.h"
#include "transform/rotate.h"
#include "transform/scale.h"
#include "transform/translate.h"

namespace paint16 {
namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<std::uint8_t>;

constexpr int kOutline = LIGHTRED;

int at(const Pixels& p, int x, int y) { return p[static_cast<std::size_t>(y) * kScreenWidth + x]; }
void set(Pixels& p, int x, int y, int c) { p[static_cast<std::size_t>(y) * kScreenWidth + x] = static_cast<std::uint8_t>(c); }
Pixels snapshot() { return Pixels(framebuffer().begin(), framebuffer().end()); }

// Every pixel of the screen in one of the colours 0..14 (never white), mixed
// so that no shift or turn maps the pattern onto itself: a pixel set white or
// copied to the wrong place shows.
int background(int x, int y) {
  const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
  return static_cast<int>((h >> 7) % 15);
}

// A script that drags from the press to (x, y) and releases there.
std::string drag_to(int x, int y) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) + " 1 2\n" + test::mouse_line(x, y, 0);
}

// The first difference between two screens, for a readable failure.
std::string first_difference(const Pixels& want, const Pixels& got) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (at(want, x, y) != at(got, x, y))
        return std::string("(") + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(at(got, x, y)) +
               ", want " + std::to_string(at(want, x, y));
  return "";
}

void whiten_model(Pixels& p, const Rect& r) {
  for (int x = r.x1; x <= r.x2; ++x)
    for (int y = r.y1; y <= r.y2; ++y) set(p, x, y, WHITE);
}

// Scale as stepped naively: every k < sx and l < sy, each block pixel tested.
Pixels scale_model(const Pixels& before, const Rect& r, float sx, float sy) {
  Pixels p = before;
  whiten_model(p, r);
  const int xf = (r.x2 - r.x1) / 2 + r.x1;
  const int yf = (r.y2 - r.y1) / 2 + r.y1;
  // Formed wider than a float and rounded once, when stored.
  const float tx = static_cast<float>(xf * (1.0 - sx));
  const float ty = static_cast<float>(yf * (1.0 - sy));
  const int x3 = static_cast<int>(r.x1 * static_cast<double>(sx) + tx);
  const int y3 = static_cast<int>(r.y1 * static_cast<double>(sy) + ty);
  const int x4 = static_cast<int>(r.x2 * static_cast<double>(sx) + tx);
  const int y4 = static_cast<int>(r.y2 * static_cast<double>(sy) + ty);
  for (int i = x3 + 1; i < x4; ++i)
    for (int j = y3 + 1; j < y4; ++j)
      if (between(i, j, kTargetBounds)) set(p, i, j, WHITE);
  for (int i = r.x1 + 1; i < r.x2; ++i)
    for (int j = r.y1 + 1; j < r.y2; ++j) {
      const int col = at(before, i, j);
      const int px = static_cast<int>(i * static_cast<double>(sx) + tx);
      const int py = static_cast<int>(j * static_cast<double>(sy) + ty);
      for (int k = 0; k < sx; ++k)
        for (int l = 0; l < sy; ++l)
          if (between(px + k, py + l, kTargetBounds) && col != WHITE) set(p, px + k, py + l, col);
    }
  return p;
}

// Each test runs in a directory of its own, which the transforms leave as it was.
class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = test::make_temp_dir();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
  }

  // A fresh screen in the background pattern over `script`, the cursor shown
  // as the shell leaves it.
  void start(const std::string& script) {
    test::start_memory_screen(script);
    mouse_show();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) putpixel(x, y, background(x, y));
  }

  // Runs Scale from (x1, y1) with the drag to (x2, y2) and the typed keys.
  Pixels run_scal(int x1, int y1, int x2, int y2, const std::string& keys, Pixels* before = nullptr) {
    start(drag_to(x2, y2) + keys);
    if (before) *before = snapshot();
    scal(x1, y1, kOutline);
    return snapshot();
  }

  fs::path home_;
  std::string dir_;
};

TEST_F(TransformTest, BackwardsDragSelectsTheSameRegion) {
  start(drag_to(230, 120) + "mouse 300 200 1\n");
  const Pixels before = snapshot();
  translate(200, 100, kOutline);
  const Pixels forwards = snapshot();
  const Bytes region = test::read_file(scratch_directory() + "/tra.c");

  start(drag_to(200, 100) + "mouse 300 200 1\n");
  translate(230, 120, kOutline);
  EXPECT_EQ(first_difference(forwards, snapshot()), "");
  EXPECT_EQ(test::read_file(scratch_directory() + "/tra.c"), region);

  // The region file holds the interior, column by column, as a pixel stream.
  Pixels interior;
  for (int x = 201; x <= 229; ++x)
    for (int y = 101; y <= 119; ++y) interior.push_back(static_cast<std::uint8_t>(at(before, x, y)));
  EXPECT_EQ(region, encode_pixels(interior));
}

TEST_F(TransformTest, OnlyTheReleasedCornerIsClamped) {
  struct Case {
    int press_x, press_y, release_x, release_y;
    Rect want;
  };
  const Case cases[] = {
      {80, 100, 300, 450, {80, 100, 300, 400}},  // press left of the target stays
      {300, 200, 50, 20, {100, 40, 300, 200}},   // release left of and above the target
      {300, 200, 630, 300, {300, 200, 620, 300}},
      {150, 150, 150, 150, {150, 150, 150, 150}},  // a click: one pixel
      {150, 150, 90, 150, {100, 150, 150, 150}},   // a click left of the target
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.press_x) + "," + std::to_string(c.press_y) + " to " +
                 std::to_string(c.release_x) + "," + std::to_string(c.release_y));
    // A destination at the screen's bottom-right corner puts every pixel off
    // the target: only the white rectangle is left to show the selection.
    start(drag_to(c.release_x, c.release_y) + "mouse 639 479 1\n");
    const Pixels before = snapshot();
    translate(c.press_x, c.press_y, kOutline);
    const Pixels after = snapshot();
    EXPECT_EQ(trail_size(), 0u);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        if (between(x, y, c.want)) {
          ASSERT_EQ(at(after, x, y), WHITE) << x << "," << y;
        } else if (at(after, x, y) != at(before, x, y)) {
          // Only the outline, which follows the unclamped pointer, may remain.
          ASSERT_EQ(at(after, x, y), kOutline) << x << "," << y;
          ASSERT_TRUE(between(x, y, kCanvas)) << x << "," << y;
        }
      }
  }
  // The outline drawn to x = 50 stays left of the clamped selection.
  start(drag_to(50, 20) + "mouse 639 479 1\n");
  translate(300, 200, kOutline);
  EXPECT_EQ(getpixel(80, 200), kOutline);
  EXPECT_EQ(getpixel(100, 200), WHITE);
}

TEST_F(TransformTest, TranslateMovesTheInteriorWithinTheTarget) {
  struct Case {
    const char* what;
    int press_x, press_y, release_x, release_y, dest_x, dest_y;
  };
  const Case cases[] = {
      {"far left: columns below x = 100 are cut", 200, 100, 220, 120, 90, 300},
      {"onto the corner itself", 200, 100, 220, 120, 200, 100},
      {"overlapping itself, dragged backwards", 260, 150, 200, 100, 210, 105},
      {"onto the right and top border lines", 300, 200, 340, 230, 600, 20},
      {"onto the bottom border line", 300, 200, 340, 230, 300, 390},
      {"a selection two pixels wide has no interior", 300, 200, 301, 260, 400, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(drag_to(c.release_x, c.release_y) + test::mouse_line(c.dest_x, c.dest_y, 1) + "mouse 1 1 0\n");
    const Pixels before = snapshot();
    translate(c.press_x, c.press_y, kOutline);
    const Rect r{std::min(c.press_x, c.release_x), std::min(c.press_y, c.release_y),
                 std::max(c.press_x, c.release_x), std::max(c.press_y, c.release_y)};
    Pixels want = before;
    whiten_model(want, r);
    for (int i = r.x1 + 1; i < r.x2; ++i)
      for (int j = r.y1 + 1; j < r.y2; ++j) {
        const int px = i + c.dest_x - r.x1;
        const int py = j + c.dest_y - r.y1;
        if (between(px, py, kTargetBounds)) set(want, px, py, at(before, i, j));
      }
    EXPECT_EQ(first_difference(want, snapshot()), "");
    EXPECT_TRUE(mouse_visible());
  }
  // Spot checks of the cases above, by hand.
  start(drag_to(220, 120) + "mouse 90 300 1\n");
  translate(200, 100, kOutline);
  EXPECT_EQ(getpixel(100, 301), background(210, 101)) << "the first column on the target";
  EXPECT_EQ(getpixel(99, 301), background(99, 301)) << "left of the target nothing is drawn";
  start(drag_to(340, 230) + "mouse 600 20 1\n");
  translate(300, 200, kOutline);
  EXPECT_EQ(getpixel(620, 40), background(320, 220));
  start(drag_to(220, 120) + "mouse 200 100 1\n");
  translate(200, 100, kOutline);
  EXPECT_EQ(getpixel(201, 101), background(201, 101)) << "the interior reappears in place";
  EXPECT_EQ(getpixel(200, 110), WHITE) << "the outline becomes white";
  EXPECT_EQ(getpixel(220, 120), WHITE);
}

TEST_F(TransformTest, TranslateWaitsForAPressWithTheLeftButtonAlone) {
  start(drag_to(220, 120) + "mouse 400 300 0 3\nmouse 400 300 3\nmouse 410 310 2\nmouse 300 200 1\n");
  translate(200, 100, kOutline);
  EXPECT_EQ(getpixel(301, 201), background(201, 101));
  EXPECT_EQ(getpixel(401, 301), background(401, 301)) << "a read without the left button is no press";
  EXPECT_EQ(getpixel(411, 311), background(411, 311)) << "nor is one with both buttons or the right";
}

TEST_F(TransformTest, RotateTurnsAQuarterClockwiseAboutTheRoundedDownCentre) {
  // 3 by 3: the single interior pixel comes back onto itself.
  start(drag_to(202, 102));
  rotate(200, 100, kOutline);
  EXPECT_EQ(getpixel(201, 101), background(201, 101));
  for (int x = 200; x <= 202; ++x) {
    EXPECT_EQ(getpixel(x, 100), WHITE);
    EXPECT_EQ(getpixel(x, 102), WHITE);
  }
  EXPECT_EQ(getpixel(200, 101), WHITE);
  EXPECT_EQ(getpixel(202, 101), WHITE);
  EXPECT_TRUE(mouse_visible());

  // 5 wide, 3 high about (203, 102): the interior stands 3 wide and 5 high
  // on x 202..204, y 100..104, its top-left pixel at the top right.
  start(drag_to(200, 100));
  const Pixels before = snapshot();
  rotate(206, 104, kOutline);
  const Pixels after = snapshot();
  for (int i = 201; i <= 205; ++i)
    for (int j = 101; j <= 103; ++j) EXPECT_EQ(at(after, 203 - (j - 102), 102 + (i - 203)), at(before, i, j));
  EXPECT_EQ(at(after, 204, 100), at(before, 201, 101));
  EXPECT_EQ(at(after, 202, 104), at(before, 205, 103));
  EXPECT_EQ(at(after, 201, 102), WHITE) << "no longer covered";
  EXPECT_EQ(at(after, 205, 102), WHITE);
  EXPECT_EQ(at(after, 203, 99), at(before, 203, 99));
  EXPECT_EQ(at(after, 203, 105), at(before, 203, 105));

  // A tall region near the left edge turns into columns below x = 100, which are cut.
  start(drag_to(140, 300));
  const Pixels tall = snapshot();
  rotate(100, 100, kOutline);
  const Pixels turned = snapshot();
  // Centre (120, 200): (i, j) goes to (320 - j, i + 80).
  for (int i = 101; i <= 139; ++i)
    for (int j = 101; j <= 299; ++j) {
      const int px = 320 - j;
      const int py = i + 80;
      if (px >= 100) {
        ASSERT_EQ(at(turned, px, py), at(tall, i, j)) << i << "," << j;
      } else {
        ASSERT_EQ(at(turned, px, py), at(tall, px, py)) << i << "," << j;
      }
    }
}

TEST_F(TransformTest, ScaleByWholeFactorsAndByHalf) {
  struct Case {
    const char* keys;
    float sx, sy;
  };
  const Case cases[] = {
      {"type 1\nkey 13\ntype 1\nkey 13\n", 1, 1},
      {"type 2\nkey 13\ntype 2\nkey 13\n", 2, 2},
      {"type 2 1\nkey 13\n", 2, 1},
      {"type 0.5\nkey 9\ntype 1\nkey 32\n", 0.5f, 1},
      {"type 1 .5\nkey 10\n", 1, 0.5f},
      {"type 2.5 3\nkey 13\n", 2.5f, 3},
      {"type +2 1e0\nkey 13\n", 2, 1},  // a sign and an exponent are decimal too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Pixels before;
    const Pixels after = run_scal(200, 100, 210, 110, c.keys, &before);
    EXPECT_EQ(first_difference(scale_model(before, {200, 100, 210, 110}, c.sx, c.sy), after), "");
    EXPECT_EQ(trail_size(), 0u);
    EXPECT_TRUE(mouse_visible());
  }

  // By hand, about the centre (205, 105).
  Pixels before;
  Pixels after = run_scal(200, 100, 210, 110, "type 1 1\nkey 13\n", &before);
  EXPECT_EQ(at(after, 201, 101), at(before, 201, 101)) << "1/1 puts every pixel back";
  EXPECT_EQ(at(after, 200, 105), WHITE) << "and the outline turns white";
  after = run_scal(200, 100, 210, 110, "type 2 2\nkey 13\n", &before);
  // (i, j) becomes the 2 by 2 block at (2i - 205, 2j - 105).
  for (int d = 0; d < 4; ++d) EXPECT_EQ(at(after, 197 + d % 2, 97 + d / 2), at(before, 201, 101));
  EXPECT_EQ(at(after, 213, 113), at(before, 209, 109));
  EXPECT_EQ(at(after, 214, 114), at(before, 209, 109));
  EXPECT_EQ(at(after, 196, 100), WHITE) << "the scaled interior starts at x3 + 1 = 196";
  EXPECT_EQ(at(after, 195, 100), at(before, 195, 100));
  after = run_scal(200, 100, 210, 110, "type 2 1\nkey 13\n", &before);
  EXPECT_EQ(at(after, 197, 104), at(before, 201, 104));
  EXPECT_EQ(at(after, 198, 104), at(before, 201, 104));
  EXPECT_EQ(at(after, 205, 99), at(before, 205, 99)) << "the height stays";
}

TEST_F(TransformTest, ScaledPlacesAreSummedInDoubleFromTheStoredFloats) {
  // Sx = 0.1 about x = 153: 153 * 0.1f + 137.7f is 152.99999..., so column 153
  // lands on x = 152 (summed in float it would round up to 153).
  Pixels before;
  const Pixels after = run_scal(150, 100, 156, 110, "type .1 1\nkey 13\n", &before);
  EXPECT_EQ(first_difference(scale_model(before, {150, 100, 156, 110}, 0.1f, 1), after), "");
  for (int y = 101; y <= 109; ++y) {
    EXPECT_EQ(at(after, 152, y), at(before, 153, y));
    EXPECT_EQ(at(after, 153, y), at(before, 155, y));
  }
}

TEST_F(TransformTest, BelowOneTheLastNonWhitePixelWins) {
  // With Sx = 0.5 about x = 205, columns 201 and 202 both land on x = 203;
  // with Sy = 0.5 about y = 105, rows 101 and 102 both land on y = 103.
  struct Case {
    const char* keys;
    int first_x, first_y, second_x, second_y, lands_x, lands_y;
  };
  const Case cases[] = {
      {"type .5 1\nkey 13\n", 201, 104, 202, 104, 203, 104},
      {"type 1 .5\nkey 13\n", 204, 101, 204, 102, 204, 103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(drag_to(210, 110) + c.keys);
    putpixel(c.first_x, c.first_y, RED);
    putpixel(c.second_x, c.second_y, BLUE);
    scal(200, 100, kOutline);
    EXPECT_EQ(getpixel(c.lands_x, c.lands_y), BLUE) << "the later one wins";

    start(drag_to(210, 110) + c.keys);
    putpixel(c.first_x, c.first_y, RED);
    putpixel(c.second_x, c.second_y, WHITE);
    scal(200, 100, kOutline);
    EXPECT_EQ(getpixel(c.lands_x, c.lands_y), RED) << "white is never drawn";
  }
}

TEST_F(TransformTest, NoFactorLeavesTheSelectionWhite) {
  for (const char* keys : {"key 32\nkey 13\n", "key 13 13\n", "type abc 2\nkey 13\n", "type 2 -1\nkey 13\n",
                           "type 0 0\nkey 13\n", "type inf 1\nkey 13\n", "type nan nan\nkey 13\n",
                           // Factors are read as decimal numbers: 0x2 is the 0 in front of the x.
                           "type 0x2 1\nkey 13\n", "type 1 0X3\nkey 13\n", "type +-1 1\nkey 13\n"}) {
    SCOPED_TRACE(keys);
    Pixels before;
    const Pixels after = run_scal(200, 100, 210, 110, keys, &before);
    Pixels want = before;
    whiten_model(want, {200, 100, 210, 110});
    EXPECT_EQ(first_difference(want, after), "");
  }
}

TEST_F(TransformTest, HugeFactorsAreCutToTheTarget) {
  // A small region, so the naive stepping stays affordable for the comparison.
  for (const char* keys : {"type 999 999\nkey 13\n", "type 999 .5\nkey 13\n", "type 1 999\nkey 13\n"}) {
    SCOPED_TRACE(keys);
    Pixels before;
    const Pixels after = run_scal(300, 200, 306, 206, keys, &before);
    float sx = 0, sy = 0;
    sscanf(keys, "type %f %f", &sx, &sy);
    EXPECT_EQ(first_difference(scale_model(before, {300, 200, 306, 206}, sx, sy), after), "");
  }

  // 300 by 270 about (300, 235): the blocks of columns 299 and 300 and of rows
  // 234 and 235 cover the whole target in four quadrants.
  Pixels before;
  const Pixels after = run_scal(150, 100, 450, 370, "type 999\nkey 13\ntype 999\nkey 13\n", &before);
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = 0; y < kScreenHeight; ++y) {
      int want = at(before, x, y);
      if (between(x, y, kTargetBounds)) want = at(before, x < 300 ? 299 : 300, y < 235 ? 234 : 235);
      ASSERT_EQ(at(after, x, y), want) << x << "," << y;
    }

  // Places beyond the int range are off the target; nothing outside it changes.
  for (const char* keys : {"type 9e9 9e9\nkey 13\n", "type 1e9 1\nkey 13\n"}) {
    SCOPED_TRACE(keys);
    const Pixels big = run_scal(150, 100, 450, 370, keys, &before);
    for (int x = 0; x < kScreenWidth; ++x)
      for (int y = 0; y < kScreenHeight; ++y)
        if (!between(x, y, kTargetBounds)) {
          ASSERT_EQ(at(big, x, y), at(before, x, y)) << x << "," << y;
        }
  }
}

TEST_F(TransformTest, LargeRegionsNearTheEdgesMatchThePixelByPixelRules) {
  // Regions large enough that each transform takes them in many blocks and
  // bands, placed so that the new places leave the target on every side.
  // A quarter of the region is white, which Scale never draws.
  const auto whiten_some = [](const Rect& r) {
    for (int i = r.x1 + 1; i < r.x2; ++i)
      for (int j = r.y1 + 1; j < r.y2; ++j)
        if ((i * 7 + j * 3) % 4 == 0) putpixel(i, j, WHITE);
  };
  struct Move {
    const char* what;
    Rect r;
    int dest_x, dest_y;
  };
  const Move moves[] = {
      {"past the right and bottom", {300, 200, 520, 380}, 450, 300},
      {"past the left and top", {300, 200, 520, 380}, 20, 0},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    start(drag_to(m.r.x2, m.r.y2) + test::mouse_line(m.dest_x, m.dest_y, 1));
    const Pixels before = snapshot();
    translate(m.r.x1, m.r.y1, kOutline);
    Pixels want = before;
    whiten_model(want, m.r);
    for (int i = m.r.x1 + 1; i < m.r.x2; ++i)
      for (int j = m.r.y1 + 1; j < m.r.y2; ++j) {
        const int px = i + m.dest_x - m.r.x1;
        const int py = j + m.dest_y - m.r.y1;
        if (between(px, py, kTargetBounds)) set(want, px, py, at(before, i, j));
      }
    EXPECT_EQ(first_difference(want, snapshot()), "");
  }

  for (const Rect& r : {Rect{150, 45, 600, 130}, Rect{150, 300, 600, 395}, Rect{560, 60, 615, 390}}) {
    SCOPED_TRACE(std::to_string(r.x1) + "," + std::to_string(r.y1));
    start(drag_to(r.x2, r.y2));
    const Pixels before = snapshot();
    rotate(r.x1, r.y1, kOutline);
    Pixels want = before;
    whiten_model(want, r);
    const int xr = (r.x2 - r.x1) / 2 + r.x1;
    const int yr = (r.y2 - r.y1) / 2 + r.y1;
    for (int i = r.x1 + 1; i < r.x2; ++i)
      for (int j = r.y1 + 1; j < r.y2; ++j) {
        const int px = xr - (j - yr);
        const int py = yr + (i - xr);
        if (between(px, py, kTargetBounds)) set(want, px, py, at(before, i, j));
      }
    EXPECT_EQ(first_difference(want, snapshot()), "");
  }

  struct Scaling {
    const char* keys;
    float sx, sy;
  };
  const Scaling scalings[] = {
      {"type .5 .5\nkey 13\n", 0.5f, 0.5f},   {"type .3 .7\nkey 13\n", 0.3f, 0.7f},
      {"type 2.5 1.5\nkey 13\n", 2.5f, 1.5f}, {"type 2 3\nkey 13\n", 2, 3},
  };
  const Rect r{150, 60, 450, 380};
  for (const Scaling& c : scalings) {
    SCOPED_TRACE(c.keys);
    start(drag_to(r.x2, r.y2) + c.keys);
    whiten_some(r);
    const Pixels before = snapshot();
    scal(r.x1, r.y1, kOutline);
    EXPECT_EQ(first_difference(scale_model(before, r, c.sx, c.sy), snapshot()), "");
  }
}

TEST_F(TransformTest, FactorTextsStopAtThreeCharacters) {
  Pixels before;
  const Pixels after = run_scal(200, 100, 210, 110, "type 1234 0.505\nkey 13\n", &before);
  EXPECT_EQ(first_difference(scale_model(before, {200, 100, 210, 110}, 123, 0.5f), after), "");
}

TEST_F(TransformTest, ThePromptBoxLeavesNoTrace) {
  // The selection reaches into the box (250,220)-(430,300); 1/1 keeps its interior.
  Pixels before;
  const Pixels after = run_scal(200, 200, 300, 260, "type 1 1\nkey 13\n", &before);
  Pixels want = before;
  for (int x = 200; x <= 300; ++x) {
    set(want, x, 200, WHITE);
    set(want, x, 260, WHITE);
  }
  for (int y = 200; y <= 260; ++y) {
    set(want, 200, y, WHITE);
    set(want, 300, y, WHITE);
  }
  EXPECT_EQ(first_difference(want, after), "");

  // The prompt background file holds the box rectangle, column by column.
  Pixels box;
  for (int x = kPromptBox.x1; x <= kPromptBox.x2; ++x)
    for (int y = kPromptBox.y1; y <= kPromptBox.y2; ++y) {
      // The outline was drawn before the box was saved.
      const bool edge = between(x, y, 200, 200, 300, 260) && !between(x, y, 201, 201, 299, 259);
      box.push_back(static_cast<std::uint8_t>(edge ? kOutline : at(before, x, y)));
    }
  ASSERT_EQ(box.size(), 14661u);
  EXPECT_EQ(test::read_file(scratch_directory() + "/exa.c"), encode_pixels(box));
}

TEST_F(TransformTest, LightMagentaAndLightGreenSurvive) {
  // 13 directly followed by 10 in the file's order is stored as 13, 13, 10.
  const auto paint = [] {
    for (int y = 101; y <= 119; ++y) putpixel(205, y, y % 2 ? LIGHTMAGENTA : LIGHTGREEN);
  };
  start(drag_to(220, 120) + "mouse 300 200 1\n");
  paint();
  translate(200, 100, kOutline);
  for (int y = 101; y <= 119; ++y) EXPECT_EQ(getpixel(305, y + 100), y % 2 ? LIGHTMAGENTA : LIGHTGREEN);

  start(drag_to(220, 120));
  paint();
  rotate(200, 100, kOutline);
  // Centre (210, 110): (205, y) goes to (320 - y, 105).
  for (int y = 101; y <= 119; ++y) EXPECT_EQ(getpixel(320 - y, 105), y % 2 ? LIGHTMAGENTA : LIGHTGREEN);

  start(drag_to(220, 120) + "type 1 1\nkey 13\n");
  paint();
  // The prompt box would cover a light green pixel left under it.
  putpixel(260, 230, LIGHTGREEN);
  putpixel(260, 231, LIGHTMAGENTA);
  scal(200, 100, kOutline);
  for (int y = 101; y <= 119; ++y) EXPECT_EQ(getpixel(205, y), y % 2 ? LIGHTMAGENTA : LIGHTGREEN);
  EXPECT_EQ(getpixel(260, 230), LIGHTGREEN);
  EXPECT_EQ(getpixel(260, 231), LIGHTMAGENTA);
}

TEST_F(TransformTest, ScratchFilesThatCannotBeUsedDoNotLoseTheRegion) {
  // A symbolic link is not written through, and a name taken by a directory
  // leaves the pixels in memory.
  {
    std::ofstream victim("victim");
    victim << "keep";
  }
  const std::string scratch = scratch_directory();
  ASSERT_FALSE(scratch.empty());
  fs::remove(scratch + "/tra.c");
  fs::remove(scratch + "/exa.c");
  fs::create_symlink(fs::absolute("victim"), scratch + "/tra.c");
  fs::create_directory(scratch + "/exa.c");
  Pixels before;
  const Pixels after = run_scal(200, 200, 300, 260, "type 2 2\nkey 13\n", &before);
  EXPECT_EQ(test::read_file("victim"), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(first_difference(scale_model(before, {200, 200, 300, 260}, 2, 2), after), "");
  fs::remove(scratch + "/tra.c");
  fs::remove(scratch + "/exa.c");
}

}  // namespace
}  // namespace paint16
