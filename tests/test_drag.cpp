/*
 * Exercises the drag loop and the frame built on it, feeding scripted mouse reads and looking at
 * the previews, the trail and the pixels. rubber_band calls a preview whenever the pointer has
 * moved and withdraws the one before it through the trail. Its end mode decides whether the last
 * preview stays recorded, and its poll mode whether polling sets the drawing colour. drag_frame
 * returns the rectangle between press and release, clamped and ordered, while draw_frame supplies
 * four edges as trail records.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/bres_line.h"
#include "raster/drag.h"
#include "raster/trail.h"
#include "support/memory_screen.h"

namespace paint16 {
namespace {

using Positions = std::vector<std::pair<int, int>>;

// Runs rubber_band from (200, 200) over `script` and notes each preview.
Positions previews_of(const char* script, PollColour poll = PollColour::kEveryPoll,
                      DragEnd end = DragEnd::kCommit, Point* last = nullptr) {
  test::start_memory_screen(script);
  Positions seen;
  const Point p = rubber_band(200, 200, GREEN, poll, end, [&](int x, int y) {
    seen.emplace_back(x, y);
    // Draws through bres_line because that fills the trail, which is what lets rubber_band take
    // this preview back before the next one. A callback that only noted positions would leave the
    // trail and pixel checks with nothing to test.
    bres_line(200, 200, x, y, GREEN);
  });
  if (last) *last = p;
  return seen;
}

TEST(RubberBandTest, RedrawsOnlyOnMovesAndTheEndingReadCounts) {
  Point last{};
  const Positions seen = previews_of(
      "mouse 200 200 1 3\nmouse 210 200 1 2\nmouse 210 201 1\nmouse 230 190 0\n",
      PollColour::kEveryPoll, DragEnd::kCommit, &last);
  // The reads at 200,200 match the press and give no preview. The read with the button up has
  // moved as well, so 230,190 is still previewed and becomes the result.
  EXPECT_EQ(seen, (Positions{{210, 200}, {210, 201}, {230, 190}}));
  EXPECT_EQ(last.x, 230);
  EXPECT_EQ(last.y, 190);
  // Committing empties the trail but leaves the last line's pixels on the screen.
  EXPECT_EQ(trail_size(), 0u);
  EXPECT_EQ(getpixel(230, 190), GREEN);
  EXPECT_EQ(getpixel(210, 201), BLACK) << "earlier previews are withdrawn";
  EXPECT_FALSE(mouse_visible());
}

// The result falls back to the press point when no read differs from it.
TEST(RubberBandTest, ReleaseWithoutMovingDrawsNothing) {
  Point last{};
  EXPECT_TRUE(previews_of("mouse 200 200 1 4\nmouse 200 200 0\n", PollColour::kEveryPoll,
                          DragEnd::kCommit, &last)
                  .empty());
  EXPECT_EQ(last.x, 200);
  EXPECT_EQ(last.y, 200);
}

TEST(RubberBandTest, BothButtonsOrTheRightOneEndTheDrag) {
  // The drag goes on only while the button value is 1. Here 3 ends it and below 2 does, so the
  // read at 300,300 is never previewed, yet the position of the ending read itself still counts.
  EXPECT_EQ(previews_of("mouse 205 200 1\nmouse 206 200 3\nmouse 300 300 1\n"),
            (Positions{{205, 200}, {206, 200}}));
  EXPECT_EQ(previews_of("mouse 205 200 2\nmouse 300 300 1\n"), (Positions{{205, 200}}));
}

TEST(RubberBandTest, KeepLeavesTheLastPreviewInTheTrail) {
  previews_of("mouse 203 200 1\nmouse 205 200 0\n", PollColour::kEveryPoll, DragEnd::kKeep);
  // The line from 200 to 205 has 6 pixels, one record each. Had the earlier preview to 203 not
  // been withdrawn, its 4 records would make it 10.
  EXPECT_EQ(trail_size(), 6u);
  del_bres_line(1);
  EXPECT_EQ(getpixel(205, 200), BLACK);
}

TEST(RubberBandTest, PollColourDecidesTheDrawingColourLeftBehind) {
  // No preview runs, so only the poll itself can set the colour.
  test::start_memory_screen("mouse 200 200 0\n");
  setcolor(BROWN);
  rubber_band(200, 200, GREEN, PollColour::kNever, DragEnd::kCommit, [](int, int) {});
  EXPECT_EQ(getcolor(), BROWN);
  test::start_memory_screen("mouse 200 200 0\n");
  setcolor(BROWN);
  rubber_band(200, 200, GREEN, PollColour::kEveryPoll, DragEnd::kCommit, [](int, int) {});
  EXPECT_EQ(getcolor(), GREEN);
}

TEST(DrawFrameTest, FourEdgesInOrder) {
  test::start_memory_screen();
  // The first corner lies right of the second, yet the horizontal edges are still recorded left to
  // right. The 3x3 outline has 8 pixels but 12 records, as each corner belongs to two edges;
  // undoing must bring a corner back to black although its second record was made over red.
  draw_frame(110, 60, 108, 62, RED);
  std::vector<std::pair<int, int>> order;
  for (const link& l : trail_records()) order.emplace_back(l.xpos, l.ypos);
  const std::vector<std::pair<int, int>> expected{
      {108, 60}, {109, 60}, {110, 60},   // (x1,y1)-(x2,y1), left to right
      {108, 60}, {108, 61}, {108, 62},   // (x2,y1)-(x2,y2), top to bottom
      {108, 62}, {109, 62}, {110, 62},   // (x2,y2)-(x1,y2)
      {110, 60}, {110, 61}, {110, 62}};  // (x1,y2)-(x1,y1)
  EXPECT_EQ(order, expected);
  del_bres_line(1);
  EXPECT_EQ(getpixel(108, 60), BLACK);
}

struct FrameCase {
  const char* name;
  int x1, y1;
  const char* script;
  Rect clamp;
  Rect expected;
};

// Clamping has to come before ordering, since only the released corner is clamped. With the press
// at x 80 and the release at 60, the release moves to 100 and the result spans 80..100; ordering
// first would make 60 the left side and lose track of which corner was pressed.
TEST(DragFrameTest, ClampsTheReleasedCornerOnlyThenOrders) {
  const FrameCase cases[] = {
      {"release beyond the bottom right", 500, 300, "mouse 630 450 0\n", kCanvas, {500, 300, 620, 400}},
      {"dragged up and left", 400, 300, "mouse 350 320 1\nmouse 300 250 0\n", kCanvas, {300, 250, 400, 300}},
      {"press left of the clamp stays", 80, 300, "mouse 60 200 0\n", kTargetBounds, {80, 200, 100, 300}},
      {"release above the top", 300, 100, "mouse 310 5 0\n", kTargetBounds, {300, 40, 310, 100}},
      {"no move", 250, 250, "mouse 250 250 0\n", kCanvas, {250, 250, 250, 250}},
  };
  for (const FrameCase& c : cases) {
    test::start_memory_screen(c.script);
    const Rect r = drag_frame(c.x1, c.y1, BLUE, PollColour::kEveryPoll, DragEnd::kCommit, c.clamp);
    EXPECT_EQ(r.x1, c.expected.x1) << c.name;
    EXPECT_EQ(r.y1, c.expected.y1) << c.name;
    EXPECT_EQ(r.x2, c.expected.x2) << c.name;
    EXPECT_EQ(r.y2, c.expected.y2) << c.name;
    EXPECT_EQ(trail_size(), 0u) << c.name;
  }
}

TEST(DragFrameTest, TheFrameFollowsTheUnclampedPointer) {
  test::start_memory_screen("mouse 630 450 0\n");
  drag_frame(500, 300, BLUE, PollColour::kEveryPoll, DragEnd::kCommit, kTargetBounds);
  // The right and bottom edges lie off the canvas and are not drawn.
  EXPECT_EQ(getpixel(500, 300), BLUE);
  EXPECT_EQ(getpixel(620, 300), BLUE);
  EXPECT_EQ(getpixel(500, 400), BLUE);
  // A frame held to the canvas would have its right edge at x 620 and colour this pixel.
  EXPECT_EQ(getpixel(620, 301), BLACK);
}

}  // namespace
}  // namespace paint16
