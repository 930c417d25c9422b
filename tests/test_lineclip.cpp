#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "devices/replay_device.h"
#include "raster/trail.h"
#include "region/lineclip.h"
#include "support/memory_screen.h"

namespace paint16 {
namespace {

struct SegmentCase {
  const char* name;
  int wx1, wy1, wx2, wy2;  // the window
  int x1, y1, x2, y2;      // the line
  ClippedLine expected;
};

TEST(ClipSegmentTest, CasesOfTheWindowAndTheLine) {
  const SegmentCase cases[] = {
      {"inside", 200, 100, 400, 300, 250, 150, 350, 250, {true, 250, 150, 350, 250}},
      {"on an edge", 200, 100, 400, 300, 200, 100, 400, 100, {true, 200, 100, 400, 100}},
      {"wholly to the left", 200, 100, 400, 300, 120, 120, 180, 280, {false, 120, 120, 180, 280}},
      // Moved onto the left edge first, it then lies above, like the other end.
      {"across a corner region", 200, 100, 400, 300, 150, 140, 250, 40, {false, 200, 90, 250, 40}},
      {"horizontal", 200, 100, 400, 300, 150, 200, 450, 200, {true, 400, 200, 200, 200}},
      {"vertical", 200, 100, 400, 300, 300, 50, 300, 350, {true, 300, 300, 300, 100}},
      {"one end inside", 200, 100, 400, 300, 300, 200, 500, 250, {true, 400, 225, 300, 200}},
      // 166.67 and 233.33 are truncated.
      {"through both sides", 200, 100, 400, 300, 150, 150, 450, 250, {true, 400, 233, 200, 166}},
      // Beyond the bottom edge after the right edge, then beyond the right edge
      // again after the bottom one, and then in the corner: this one ends.
      {"back beyond an edge, then in", 424, 220, 449, 365, 415, 398, 470, 347,
       {true, 449, 365, 449, 365}},
      // These would swing for ever between (452,249) and (455,250), between
      // the two sides of (327,96) while drifting away from it, and between
      // (200,149) and (213,150): each misses, as the user gave it.
      {"swinging round a corner", 455, 149, 606, 249, 352, 211, 508, 270,
       {false, 352, 211, 508, 270}},
      {"swinging and drifting", 327, 96, 539, 182, 115, 142, 550, 48, {false, 115, 142, 550, 48}},
      {"swinging off the line", 200, 150, 400, 300, 228, 150, 527, 148, {false, 228, 150, 527, 148}},
      // The slope is kept in single precision: 235/153 as a float takes the
      // moved end to 116.000005; as a double it would give 115.99999...
      {"slope in single precision", 100, 89, 312, 297, 312, 116, 465, 351,
       {true, 312, 116, 312, 116}},
      // 315 - 39 * 6.1282053 is 75.9999933 in double, 76 in float arithmetic.
      {"sums in double precision", 100, 40, 500, 337, 500, 76, 539, 315, {true, 500, 75, 500, 76}},
      // The move onto the top edge gives -11.0000032: toward zero, not down.
      {"truncated toward zero", 117, 96, 191, 244, 516, 94, 112, 96, {false, -11, 96, 112, 96}},
  };
  for (const SegmentCase& c : cases) {
    const ClippedLine got = clip_segment({c.wx1, c.wy1, c.wx2, c.wy2}, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(got.visible, c.expected.visible) << c.name;
    EXPECT_EQ(got.x1, c.expected.x1) << c.name;
    EXPECT_EQ(got.y1, c.expected.y1) << c.name;
    EXPECT_EQ(got.x2, c.expected.x2) << c.name;
    EXPECT_EQ(got.y2, c.expected.y2) << c.name;
  }
}

TEST(ClipSegmentTest, WindowWithCrossedEdgesStillEnds) {
  const Rect crossed{400, 300, 200, 100};
  EXPECT_FALSE(clip_segment(crossed, 250, 150, 350, 250).visible);
  EXPECT_FALSE(clip_segment(crossed, 150, 200, 450, 201).visible);
}

TEST(ClipLineTest, DrawsTheClippedPartInTheColourAndAMissInWhite) {
  test::start_memory_screen();
  const Rect window{200, 100, 400, 300};
  clip_line(window, 150, 200, 450, 200, RED);
  EXPECT_EQ(getcolor(), RED);
  for (int x = 140; x <= 460; ++x) {
    EXPECT_EQ(getpixel(x, 200), x >= 200 && x <= 400 ? RED : BLACK) << x;
  }
  clip_line(window, 120, 50, 180, 50, RED);
  EXPECT_EQ(getcolor(), WHITE) << "a miss leaves white as the drawing colour";
  for (int x = 110; x <= 190; ++x) EXPECT_EQ(getpixel(x, 50), x >= 120 && x <= 180 ? WHITE : BLACK);
}

TEST(ClipLineTest, ALineWhoseClippingNeverEndsIsDrawnWhiteAsGiven) {
  // Clipping this line swings between end points left of where it starts;
  // nothing may be drawn there.
  test::start_memory_screen();
  setfillstyle(SOLID_FILL, RED);
  bar(71, 41, 619, 399);
  setcolor(WHITE);
  line(228, 150, 527, 148);
  const Framebuffer expected = framebuffer();

  setfillstyle(SOLID_FILL, RED);
  bar(71, 41, 619, 399);
  clip_line(Rect{200, 150, 400, 300}, 228, 150, 527, 148, BLUE);
  for (int x = 200; x <= 213; ++x) EXPECT_EQ(getpixel(x, 149), RED) << x;
  EXPECT_EQ(getcolor(), WHITE);
  EXPECT_TRUE(framebuffer() == expected);
}

TEST(ClipCodesTest, EncodeAcceptRejectAndSwap) {
  const Rect window{200, 100, 400, 300};
  RegionCode a{};
  RegionCode b{};
  encode(window, 199, 301, a);
  EXPECT_EQ(a, (RegionCode{1, 0, 0, 1}));
  encode(window, 401, 99, b);
  EXPECT_EQ(b, (RegionCode{0, 1, 1, 0}));
  EXPECT_EQ(accept(a, b), 0);
  EXPECT_EQ(reject(a, b), 0);
  encode(window, 150, 350, b);
  EXPECT_EQ(reject(a, b), 1);
  encode(window, 400, 300, b);
  EXPECT_EQ(b, (RegionCode{0, 0, 0, 0}));
  EXPECT_EQ(accept(b, b), 1);

  int x1 = 400, y1 = 300, x2 = 199, y2 = 301;
  swap_if_needed(window, x1, y1, x2, y2, b, a);
  EXPECT_EQ(x1, 199);
  EXPECT_EQ(y1, 301);
  EXPECT_EQ(b, (RegionCode{1, 0, 0, 1}));
  EXPECT_EQ(a, (RegionCode{0, 0, 0, 0}));
  swap_if_needed(window, x1, y1, x2, y2, b, a);
  EXPECT_EQ(x1, 199) << "an end point outside stays first";
}

// The tool: a window drag from (200,100) to (300,200), then clicks.
TEST(LineClipTest, WindowLinesAndTheRightClick) {
  test::start_memory_screen(
      "mouse 260 150 1\nmouse 300 200 1\nmouse 300 200 0\n"
      // a line across the left edge
      "mouse 150 150 1 2\nmouse 150 150 0\nmouse 250 150 1\nmouse 250 150 0\n"
      // a first point off the target bounds is dropped, also on the canvas
      "mouse 50 150 1\nmouse 50 150 0\nmouse 80 160 1\nmouse 80 160 0\n"
      // a right click while the second point is awaited is ignored
      "mouse 250 180 1\nmouse 250 180 0\nmouse 250 180 2\nmouse 250 180 0\n"
      "mouse 350 180 1\nmouse 350 180 0\n"
      // a second point off the target bounds drops the line
      "mouse 250 120 1\nmouse 250 120 0\nmouse 250 30 1\nmouse 250 30 0\n"
      "mouse 250 130 1\nmouse 250 130 0\nmouse 90 130 1\nmouse 90 130 0\n"
      "mouse 0 0 2\n");
  mouse_show();
  auto& replay = static_cast<ReplayDevice&>(device());
  lineclip(200, 100, RED);
  EXPECT_EQ(trail_size(), 0u);
  EXPECT_TRUE(mouse_visible());
  EXPECT_TRUE(replay.pointer_visible());
  // The outline is gone, also where the lines crossed it.
  EXPECT_EQ(getpixel(200, 150), BLACK);
  EXPECT_EQ(getpixel(300, 180), BLACK);
  EXPECT_EQ(getpixel(250, 100), BLACK);
  EXPECT_EQ(getpixel(260, 150), BLACK) << "the preview of the drag is withdrawn";
  for (int x = 140; x <= 360; ++x) {
    EXPECT_EQ(getpixel(x, 150), x > 200 && x <= 250 ? RED : BLACK) << x;
    EXPECT_EQ(getpixel(x, 180), x >= 250 && x < 300 ? RED : BLACK) << x;
  }
  for (int y = 30; y <= 140; ++y) EXPECT_EQ(getpixel(250, y), BLACK) << y;
}

// Window (200,100)-(300,200) again.
TEST(LineClipTest, BothButtonsAreNoRightClickAndADroppedLineSetsTheColour) {
  test::start_memory_screen(
      "mouse 300 200 1\nmouse 300 200 0\n"
      // a miss, drawn in white
      "mouse 150 50 1\nmouse 150 50 0\nmouse 180 50 1\nmouse 180 50 0\n"
      // both buttons at once: neither a first point nor the end
      "mouse 400 300 3\nmouse 400 300 0\n"
      "mouse 220 150 1\nmouse 220 150 0\nmouse 280 150 1\nmouse 280 150 0\n"
      // another miss, then a line dropped at its second point
      "mouse 150 60 1\nmouse 150 60 0\nmouse 180 60 1\nmouse 180 60 0\n"
      "mouse 250 170 1\nmouse 250 170 0\nmouse 90 170 1\nmouse 90 170 0\n"
      "mouse 0 0 2\n");
  lineclip(200, 100, RED);
  for (int x = 140; x <= 310; ++x) {
    EXPECT_EQ(getpixel(x, 50), x >= 150 && x <= 180 ? WHITE : BLACK) << x;
    EXPECT_EQ(getpixel(x, 60), x >= 150 && x <= 180 ? WHITE : BLACK) << x;
    EXPECT_EQ(getpixel(x, 150), x >= 220 && x <= 280 ? RED : BLACK) << x;
    EXPECT_EQ(getpixel(x, 170), BLACK) << x;
  }
  EXPECT_EQ(getcolor(), RED) << "the colour is set again for the dropped line, after a miss";
}

// What a release off the target bounds makes of the window, as the lines
// entered afterwards show it; pixels on the outline get back their colour
// from before the outline when it is withdrawn.
TEST(LineClipTest, ReleaseOffTheTargetBoundsStillGivesTheWindow) {
  // Below and right of them: the window runs down from the press corner.
  test::start_memory_screen(
      "mouse 639 470 1\nmouse 639 470 0\n"
      "mouse 400 200 1\nmouse 400 200 0\nmouse 400 400 1\nmouse 400 400 0\n"
      "mouse 0 0 2\n");
  lineclip(90, 300, BLUE);
  for (int y = 200; y <= 400; ++y) EXPECT_EQ(getpixel(400, y), y > 300 ? BLUE : BLACK) << y;
  EXPECT_EQ(getpixel(90, 350), BLACK);

  // Above and left of them: the press corner is the window's bottom right.
  test::start_memory_screen(
      "mouse 0 0 1\nmouse 0 0 0\n"
      "mouse 200 100 1\nmouse 200 100 0\nmouse 200 350 1\nmouse 200 350 0\n"
      "mouse 150 200 1\nmouse 150 200 0\nmouse 400 200 1\nmouse 400 200 0\n"
      "mouse 0 0 2\n");
  lineclip(300, 300, BLUE);
  for (int y = 90; y <= 350; ++y) EXPECT_EQ(getpixel(200, y), y >= 100 && y < 300 ? BLUE : BLACK) << y;
  for (int x = 140; x <= 400; ++x) EXPECT_EQ(getpixel(x, 200), x >= 150 && x < 300 ? BLUE : BLACK) << x;
}

}  // namespace
}  // namespace paint16
