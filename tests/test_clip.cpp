/*
 * Plays a scripted mouse drag through inclip or outclip and compares the whole screen with what
 * the tool must leave behind. Each case gives the press, the mouse reads that follow it and the
 * rectangle the drag settles on, and check derives the expected colour of every pixel from that
 * rectangle. The cases drag forwards and backwards, click without moving and release beyond the
 * canvas.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/trail.h"
#include "region/clip.h"
#include "shell/option.h"
#include "support/memory_screen.h"

namespace paint16 {
namespace {

enum class Tool { kInside, kOutside };

struct ClipCase {
  const char* name;
  Tool tool;
  int press_x, press_y;
  const char* drag;  // the mouse reads of the drag
  Rect white;        // the rectangle the tool ends with
};

// Runs a clip tool in red over a green screen and checks every pixel: white
// where the tool clears, green elsewhere, and no trace of the red frame.
void check(const ClipCase& c) {
  test::start_memory_screen(c.drag);
  setfillstyle(SOLID_FILL, GREEN);
  bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  mouse_show();
  if (c.tool == Tool::kInside) {
    inclip(c.press_x, c.press_y, RED);
    EXPECT_EQ(getcolor(), RED) << c.name;
  } else {
    outclip(c.press_x, c.press_y, RED);
    EXPECT_EQ(getcolor(), WHITE) << c.name;
  }
  EXPECT_TRUE(mouse_visible()) << c.name;
  EXPECT_EQ(trail_size(), 0u) << c.name;
  const Rect& r = c.white;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool in_rect = between(x, y, r) == 1;
      // The outside tool whitens the rectangle's own edge too: for 200,100 to 300,150 only x
      // 201..299 and y 101..149 stay green within the canvas. A click at 400,300 has no pixel
      // strictly inside, so the whole canvas turns white.
      const bool strictly_in = x > r.x1 && x < r.x2 && y > r.y1 && y < r.y2;
      const bool cleared = c.tool == Tool::kInside
                               ? in_rect
                               : between(x, y, kCanvas) == 1 && !strictly_in;
      // ASSERT_EQ leaves check at the first wrong pixel, which avoids a message for each further
      // one; the test's loop still goes on to the next case.
      ASSERT_EQ(getpixel(x, y), cleared ? WHITE : GREEN) << c.name << ": pixel " << x << "," << y;
    }
  }
}

TEST(ClipTest, ClearsAfterTheFrameWithClampingAndCornerOrdering) {
  const ClipCase cases[] = {
      {"inside, forwards", Tool::kInside, 200, 100,
       "mouse 250 120 1\nmouse 300 150 1\nmouse 300 150 0\n", {200, 100, 300, 150}},
      {"inside, backwards", Tool::kInside, 300, 150,
       "mouse 250 120 1\nmouse 200 100 0\n", {200, 100, 300, 150}},
      {"inside, click", Tool::kInside, 400, 300, "mouse 400 300 0\n", {400, 300, 400, 300}},
      {"inside, released off the canvas", Tool::kInside, 500, 300,
       "mouse 600 420 1\nmouse 630 450 0\n", {500, 300, 620, 400}},
      {"outside, backwards", Tool::kOutside, 300, 150,
       "mouse 200 100 1\nmouse 200 100 0\n", {200, 100, 300, 150}},
      {"outside, click", Tool::kOutside, 400, 300, "mouse 400 300 0\n", {400, 300, 400, 300}},
      {"outside, released off the canvas", Tool::kOutside, 200, 100,
       "mouse 10 470 1\nmouse 10 470 0\n", {70, 100, 200, 400}},
  };
  for (const ClipCase& c : cases) check(c);
}

}  // namespace
}  // namespace paint16
