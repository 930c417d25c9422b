/*
 * Replays mouse scripts and checks on the final screen that a dragged shape leaves only its last
 * form, and when releasing it also fills it. Each script joins the constant click strings, with
 * tool, colour and fill first, then a press, optional moves and a release, since a shape uses what
 * was chosen before its press. The run helper hands back the final screen, which the tests compare
 * whole, by single pixels or by colour counts inside the canvas frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/replay_run.h"

namespace paint16 {
namespace {

using test::count_of_colour;
using test::ReplayResult;
using test::run_replay;
using test::Screen;

constexpr int kBlack = 0, kGreen = 2, kRed = 4, kWhite = 15;

// Presses that choose a tool, a colour or a fill, button down then up.
const std::string kLine = "mouse 55 55 1\nmouse 55 55 0\n";
const std::string kCircle = "mouse 25 85 1\nmouse 25 85 0\n";
const std::string kEllipse = "mouse 55 85 1\nmouse 55 85 0\n";
const std::string kRect = "mouse 25 115 1\nmouse 25 115 0\n";
const std::string kCardioid = "mouse 25 145 1\nmouse 25 145 0\n";
const std::string kSpiral = "mouse 55 145 1\nmouse 55 145 0\n";
// Must stay above kEarlierDrawing, which is joined from it: strings at namespace scope are built
// in order of definition.
const std::string kRedColour = "mouse 235 420 1\nmouse 235 420 0\n";
const std::string kGreenColour = "mouse 180 420 1\nmouse 180 420 0\n";
const std::string kSolidFill = "mouse 420 420 1\nmouse 420 420 0\n";

// Uses EXPECT, as ASSERT cannot return from a function with a value. After a failed replay the
// caller still gets a screen, perhaps an empty one.
Screen run(const std::string& script) {
  const ReplayResult r = run_replay(script);
  EXPECT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_FALSE(r.screen.empty());
  return r.screen;
}

// A red rectangle (150,150)-(250,250) to drag across.
const std::string kEarlierDrawing =
    kRedColour + kRect + "mouse 150 150 1\nmouse 250 250 0\n" + kGreenColour;

TEST(RubberBandE2E, DraggingAcrossEarlierDrawingLeavesOnlyTheLastShape) {
  struct Case {
    const char* name;
    const std::string& tool;
  };
  for (const Case& c : {Case{"line", kLine}, Case{"rect", kRect}, Case{"circle", kCircle},
                        Case{"ellipse", kEllipse}, Case{"cardioid", kCardioid},
                        Case{"spiral", kSpiral}}) {
    SCOPED_TRACE(c.name);
    const Screen direct = run(kEarlierDrawing + c.tool + "mouse 200 200 1\nmouse 230 215 0\n");
    // The moves take the shape over the red edges, out past two opposite corners and back to
    // almost nothing, then release where the direct run does.
    const Screen dragged = run(kEarlierDrawing + c.tool +
                               "mouse 200 200 1\n"
                               "mouse 260 240 1 3\n"
                               "mouse 150 120 1\n"
                               "mouse 330 300 1\n"
                               "mouse 201 200 1\n"
                               "mouse 230 215 0\n");
    // Two empty screens would compare equal.
    ASSERT_FALSE(direct.empty());
    ASSERT_FALSE(dragged.empty());
    EXPECT_EQ(dragged.pixels, direct.pixels);
    // Equal screens prove nothing if the tool drew nothing in both runs, so some green must be
    // there.
    EXPECT_GT(count_of_colour(direct, 71, 41, 619, 399, kGreen), 0);
    EXPECT_GT(count_of_colour(direct, 150, 150, 250, 150, kRed), 50);
  }
}

TEST(RubberBandE2E, ALineLeavesExactlyItsPixels) {
  const Screen s = run(kEarlierDrawing + kLine +
                       "mouse 100 200 1\nmouse 300 220 1\nmouse 300 180 1\nmouse 120 100 0\n");
  // The rectangle's outline has 4 * 101 - 4 = 400 pixels. The last line stays left of x = 150, so
  // any red lost was lost to an earlier band.
  EXPECT_EQ(count_of_colour(s, 71, 41, 619, 399, kRed), 400);
  // From y = 200 to y = 100 the steep line has one pixel a row, 101 with both ends.
  EXPECT_EQ(count_of_colour(s, 71, 41, 619, 399, kGreen), 101);
  EXPECT_EQ(s.at(100, 200), kGreen);
  EXPECT_EQ(s.at(120, 100), kGreen);
}

TEST(RubberBandE2E, TheRightButtonEndsADrag) {
  // Button value 3 adds the right button to the held left one, and the line ends there, at
  // (300,300).
  const Screen s = run(kLine + "mouse 200 200 1\nmouse 250 260 1\nmouse 300 300 3\nmouse 300 300 0\n");
  EXPECT_EQ(count_of_colour(s, 71, 41, 619, 399, kBlack), 101);
  EXPECT_EQ(s.at(300, 300), kBlack);
  EXPECT_EQ(s.at(250, 250), kBlack);
  // The end of the band before that, which must be gone.
  EXPECT_EQ(s.at(250, 260), kWhite);
}

TEST(RubberBandE2E, ARectangleIsFilledOnlyWhenReleasedOnTheCanvas) {
  const Screen filled = run(kGreenColour + kSolidFill + kRect + "mouse 200 150 1\nmouse 300 250 0\n");
  EXPECT_EQ(count_of_colour(filled, 71, 41, 619, 399, kGreen), 101 * 101);

  const Screen outside = run(kGreenColour + kSolidFill + kRect + "mouse 200 150 1\nmouse 630 250 0\n");
  // The release at x = 630 is past the frame at x = 620, so the inside stays unfilled.
  EXPECT_EQ(outside.at(300, 200), kWhite);
  EXPECT_EQ(outside.at(200, 200), kGreen);
  EXPECT_EQ(outside.at(620, 150), kGreen);  // the clipped outline stays
  EXPECT_EQ(outside.at(620, 200), kBlack);  // the canvas frame: the right edge lay off the canvas
}

TEST(RubberBandE2E, ACircleIsFilledOnlyClearOfItsFillBox) {
  // The radius is the horizontal distance alone, 30 here: the 60 down do not count, so (300,231)
  // is just outside.
  const Screen filled = run(kGreenColour + kSolidFill + kCircle + "mouse 300 200 1\nmouse 330 260 0\n");
  EXPECT_EQ(filled.at(300, 200), kGreen);
  EXPECT_EQ(filled.at(325, 200), kGreen);
  EXPECT_EQ(filled.at(300, 231), kWhite);

  // 19 from x = 101 with radius 20: no fill, only the outline.
  const Screen near_box = run(kGreenColour + kSolidFill + kCircle + "mouse 120 200 1\nmouse 140 200 0\n");
  EXPECT_EQ(near_box.at(120, 200), kWhite);
  EXPECT_EQ(near_box.at(140, 200), kGreen);

  // Left of x = 101 the disc passes and is drawn beyond the canvas edge.
  const Screen beyond = run(kGreenColour + kSolidFill + kCircle + "mouse 80 200 1\nmouse 95 200 0\n");
  EXPECT_EQ(beyond.at(80, 200), kGreen);
  // Radius 15 around x = 80 reaches x = 65, so this pixel is in the disc though left of the frame
  // at x = 70.
  EXPECT_EQ(beyond.at(66, 200), kGreen);
}

TEST(RubberBandE2E, AnEllipseIsFilledOnlyClearOfItsFillBox) {
  const Screen filled = run(kGreenColour + kSolidFill + kEllipse + "mouse 300 200 1\nmouse 320 210 0\n");
  EXPECT_EQ(filled.at(300, 200), kGreen);
  EXPECT_EQ(filled.at(340, 200), kGreen);
  EXPECT_EQ(filled.at(300, 226), kWhite);

  // 16 from y = 44 with l = 20: no fill, only the outline.
  const Screen near_box = run(kGreenColour + kSolidFill + kEllipse + "mouse 300 60 1\nmouse 300 70 0\n");
  EXPECT_EQ(near_box.at(300, 60), kWhite);
  EXPECT_EQ(near_box.at(305, 60), kGreen);

  const Screen no_pattern = run(kGreenColour + kEllipse + "mouse 300 200 1\nmouse 320 210 0\n");
  EXPECT_EQ(no_pattern.at(300, 200), kWhite);
  // A drag of 20 across puts the outline 45 from the centre, while the drag of 0 above puts it 5
  // away.
  EXPECT_EQ(no_pattern.at(345, 200), kGreen);
}

}  // namespace
}  // namespace paint16
