#include <gtest/gtest.h>

#include <string>

#include "base/layout.h"
#include "platform/graphics.h"
#include "storage/pixel_stream.h"
#include "support/memory_screen.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

using test::ReplayResult;
using test::run_replay;
using test::Screen;

// Presses that choose a transform or a colour, button down then up.
const std::string kTran = "mouse 40 270 1\nmouse 40 270 0\n";
const std::string kRot = "mouse 40 310 1\nmouse 40 310 0\n";
const std::string kScal = "mouse 40 350 1\nmouse 40 350 0\n";
const std::string kLightMagenta = "mouse 185 450 1\nmouse 185 450 0\n";
const std::string kLightGreen = "mouse 275 450 1\nmouse 275 450 0\n";

// With the pencil: a light magenta stroke (200..205, 150) over a light green
// one (200..205, 151), light green left as the current colour.
const std::string kStrokes = kLightMagenta + "mouse 200 150 1\nmouse 205 150 1\nmouse 205 150 0\n" + kLightGreen +
                             "mouse 200 151 1\nmouse 205 151 1\nmouse 205 151 0\n";

// A selection from (190,140) to (215,160) around the strokes.
const std::string kSelect = "mouse 190 140 1\nmouse 215 160 1\nmouse 215 160 0\n";

ReplayResult run(const std::string& script) {
  ReplayResult r = run_replay(script);
  EXPECT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_FALSE(r.screen.empty());
  return r;
}

TEST(TransformE2E, TranslateStaysTheToolForTheNextPress) {
  const ReplayResult r = run(kStrokes + kTran + kSelect + "mouse 300 250 1\nmouse 300 250 0\n" +
                             // A second selection around the strokes' new place.
                             "mouse 300 240 1\nmouse 330 270 1\nmouse 330 270 0\nmouse 400 300 1\nmouse 400 300 0\n");
  ASSERT_FALSE(r.screen.empty());
  const Screen& s = r.screen;
  for (int x = 200; x <= 205; ++x) {
    EXPECT_EQ(s.at(x, 150), WHITE);
    EXPECT_EQ(s.at(x + 110, 260), WHITE) << "moved on by the second use";
    EXPECT_EQ(s.at(x + 210, 320), LIGHTMAGENTA);
    EXPECT_EQ(s.at(x + 210, 321), LIGHTGREEN);
  }
  EXPECT_EQ(s.at(190, 150), WHITE) << "the outline in light green turned white";
  EXPECT_EQ(s.at(215, 140), WHITE);
  // The last region file holds the second selection's interior, where the
  // strokes stood at (310..315, 260..261).
  const Bytes region = test::read_file(r.workdir + "/tra.c");
  EXPECT_EQ(region.size(), 29u * 29u + 6u);
}

TEST(TransformE2E, RotateTurnsTheStrokesUpright) {
  // About (202, 150): (i, j) goes to (202 - (j - 150), 150 + (i - 202)).
  const Screen s = run(kStrokes + kRot + "mouse 190 140 1\nmouse 215 160 1\nmouse 215 160 0\n").screen;
  ASSERT_FALSE(s.empty());
  for (int i = 200; i <= 205; ++i) {
    EXPECT_EQ(s.at(202, 150 + i - 202), LIGHTMAGENTA) << i;
    EXPECT_EQ(s.at(201, 150 + i - 202), LIGHTGREEN) << i;
    if (i < 201 || i > 202) {
      EXPECT_EQ(s.at(i, 150), WHITE) << i;
    }
  }
}

TEST(TransformE2E, ScaleEchoesBothFactorsAndRemovesThePrompt) {
  // Sx "2", Enter; Sy typed as "1.00", of which only "1.0" is kept and echoed.
  const ReplayResult r = run(kStrokes + kScal + kSelect + "type 2\nkey 13\ntype 1.00\nshot echo.png\nkey 13\n");
  ASSERT_FALSE(r.screen.empty());
  const Screen echo = test::read_screen_png(r.workdir + "/echo.png");
  ASSERT_FALSE(echo.empty());

  // The same box and echo drawn here, with the graphics layer alone.
  test::start_memory_screen();
  setfillstyle(SOLID_FILL, YELLOW);
  bar(kPromptBox.x1, kPromptBox.y1, kPromptBox.x2, kPromptBox.y2);
  setcolor(BLACK);
  outtextxy(265, 225, "Enter Sx & Sy values");
  setfillstyle(SOLID_FILL, GREEN);
  bar(kPromptField.x1, kPromptField.y1, kPromptField.x2, kPromptField.y2);
  moveto(278, 260);
  outtext("2 1.0");
  for (int x = kPromptBox.x1; x <= kPromptBox.x2; ++x)
    for (int y = kPromptBox.y1; y <= kPromptBox.y2; ++y) ASSERT_EQ(echo.at(x, y), getpixel(x, y)) << x << "," << y;

  // Sx = 2 about x = 202: (i, j) becomes the block (2i - 202, j), 2 wide.
  const Screen& s = r.screen;
  for (int x = 198; x <= 209; ++x) {
    EXPECT_EQ(s.at(x, 150), LIGHTMAGENTA) << x;
    EXPECT_EQ(s.at(x, 151), LIGHTGREEN) << x;
  }
  EXPECT_EQ(s.at(197, 150), WHITE);
  EXPECT_EQ(s.at(210, 150), WHITE);
  for (int x = kPromptBox.x1; x <= kPromptBox.x2; ++x)
    for (int y = kPromptBox.y1; y <= kPromptBox.y2; ++y) ASSERT_EQ(s.at(x, y), WHITE) << x << "," << y;
  EXPECT_EQ(test::read_file(r.workdir + "/exa.c").size(), 14661u);
}

TEST(TransformE2E, AHugeFactorFinishes) {
  // 300 by 270 about (300, 235) by 999 and 999: the blocks of columns 299 and
  // 300 and of rows 234 and 235 cover the whole target. Row 234 is light
  // magenta there and row 235 white, so the upper part turns light magenta.
  const Screen s = run(kLightMagenta + "mouse 290 234 1\nmouse 310 234 1\nmouse 310 234 0\n" + kScal +
                       "mouse 150 100 1\nmouse 450 370 1\nmouse 450 370 0\ntype 999 999\nkey 13\n")
                       .screen;
  ASSERT_FALSE(s.empty());
  for (int x = kTargetBounds.x1; x <= kTargetBounds.x2; ++x)
    for (int y = kTargetBounds.y1; y <= kTargetBounds.y2; ++y)
      ASSERT_EQ(s.at(x, y), y <= 234 ? LIGHTMAGENTA : WHITE) << x << "," << y;
  EXPECT_EQ(s.at(99, 200), WHITE) << "left of the target the canvas stays";
  EXPECT_EQ(s.at(70, 200), BLACK);
}

}  // namespace
}  // namespace paint16
