#include <gtest/gtest.h>

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "region/erase.h"
#include "support/memory_screen.h"

namespace paint16 {
namespace {

TEST(EraseTest, PaintsItsSquareWhiteClampedAtTheCanvasBounds) {
  struct Case {
    int x, y;
    Rect white;  // exactly these pixels become white
  } const cases[] = {
      {100, 100, {100, 100, 110, 110}},  // the whole 11x11 square
      {70, 40, {70, 40, 80, 50}},        // takes the frame's corner with it
      {615, 200, {615, 200, 620, 210}},  // right edge: columns 615..620
      {300, 395, {300, 395, 310, 400}},  // bottom edge: rows 395..400
      {620, 400, {620, 400, 620, 400}},  // a single pixel
  };
  for (const Case& c : cases) {
    test::start_memory_screen();
    setcolor(RED);
    mouse_show();
    erase(c.x, c.y);
    EXPECT_TRUE(mouse_visible());
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = x >= c.white.x1 && x <= c.white.x2 && y >= c.white.y1 && y <= c.white.y2;
        ASSERT_EQ(getpixel(x, y), inside ? WHITE : BLACK)
            << "press " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace paint16
