/*
 * Runs whole sessions from a script and checks the exit status, the error text and the final
 * screen together. The scripts cover the start-up layout, the pencil, the choice of colour and
 * pattern, Exit and malformed lines. Status 0 means the script ran out, 1 that Exit was pressed
 * and 2 that the script was refused before anything ran. Most screen checks count one colour in a
 * rectangle and compare with its full area, so a single wrong pixel fails them.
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

constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kRed = 4, kLightGray = 7, kDarkGray = 8, kWhite = 15;

// Both corners belong to the rectangle, hence the + 1: 31 to 79 by 421 to 449 is 49 * 29 = 1421
// pixels.
int area(int x1, int y1, int x2, int y2) { return (x2 - x1 + 1) * (y2 - y1 + 1); }

TEST(ShellE2E, StartsWithTheLayoutAndEndsWithZeroWhenTheScriptRunsOut) {
  const ReplayResult r = run_replay("# nothing but the start-up screen\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stderr_text, "");
  ASSERT_FALSE(r.screen.empty());
  const Screen& s = r.screen;
  EXPECT_EQ(count_of_colour(s, 31, 421, 79, 449, kBlack), area(31, 421, 79, 449));  // current colour
  EXPECT_EQ(count_of_colour(s, 588, 418, 609, 451, kRed), area(588, 418, 609, 451));  // pattern preview
  EXPECT_EQ(count_of_colour(s, 71, 41, 619, 399, kWhite), area(71, 41, 619, 399));
  // The top and right edges of the frame, corners included: 620 - 70 + 1 = 551 and 400 - 40 + 1 =
  // 361.
  EXPECT_EQ(count_of_colour(s, 70, 40, 620, 40, kBlack), 551);
  EXPECT_EQ(count_of_colour(s, 620, 40, 620, 400, kBlack), 361);
  EXPECT_EQ(s.at(120, 450), kWhite);
  EXPECT_EQ(s.at(330, 450), kDarkGray);
  EXPECT_EQ(s.at(33, 150), kBlue);  // the cardioid icon's tip
  EXPECT_EQ(s.at(10, 5), kBlue);    // title strip
  EXPECT_EQ(s.at(5, 30), kLightGray);
  // For text a lower bound is enough, so the check does not depend on the exact shape of the
  // letters.
  EXPECT_GT(count_of_colour(s, 25, 385, 56, 392, kBlack), 10);  // "Clip"
  EXPECT_GT(count_of_colour(s, 420, 25, 467, 32, kBlue), 20);   // "NONAME"
}

TEST(ShellE2E, PencilDrawsInBlackUntilAColourIsChosen) {
  const ReplayResult r = run_replay(
      "mouse 200 100 1\n"
      "mouse 260 100 1\n"
      "mouse 260 100 0\n"
      "mouse 235 420 1   # red\n"
      "mouse 235 420 0\n"
      "mouse 200 300 1\n"
      "mouse 200 350 0\n");
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.screen.empty());
  const Screen& s = r.screen;
  EXPECT_EQ(count_of_colour(s, 200, 100, 260, 100, kBlack), 61);
  // This stroke has no move between press and release, so its 51 pixels show that the pencil also
  // draws up to the place of the release.
  EXPECT_EQ(count_of_colour(s, 200, 300, 200, 350, kRed), 51);
  // The same 51 over the whole canvas: choosing the colour left no mark there.
  EXPECT_EQ(count_of_colour(s, 71, 41, 619, 399, kRed), 51);
  EXPECT_EQ(count_of_colour(s, 31, 421, 79, 449, kRed), area(31, 421, 79, 449));
}

TEST(ShellE2E, BothButtonsTogetherAreNoPress) {
  // The left button goes up first, leaving the right one held, and that change must not count as a
  // new press either.
  const ReplayResult r = run_replay(
      "mouse 300 300 3 5\n"
      "mouse 330 300 2\n"
      "mouse 360 300 0\n");
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(count_of_colour(r.screen, 71, 41, 619, 399, kWhite), area(71, 41, 619, 399));
}

TEST(ShellE2E, PreviewIsRedUntilAPatternIsChosenThenFollowsTheColour) {
  // Green comes before the pattern and must leave the preview red; blue comes after it and must
  // change the preview. The shot keeps the screen between the two, which the final one no longer
  // shows.
  const ReplayResult r = run_replay(
      "mouse 175 420 1   # green\n"
      "mouse 175 420 0\n"
      "shot before.png\n"
      "mouse 420 420 1   # solid\n"
      "mouse 420 420 0\n"
      "mouse 145 420 1   # blue\n"
      "mouse 145 420 0\n");
  EXPECT_EQ(r.status, 0);
  const Screen before = test::read_screen_png(r.workdir + "/before.png");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(count_of_colour(before, 31, 421, 79, 449, kGreen), area(31, 421, 79, 449));
  EXPECT_EQ(count_of_colour(before, 588, 418, 609, 451, kRed), area(588, 418, 609, 451));
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(count_of_colour(r.screen, 588, 418, 609, 451, kBlue), area(588, 418, 609, 451));
}

TEST(ShellE2E, ExitEndsWithStatusOneAtOnce) {
  const ReplayResult r = run_replay(
      "mouse 150 150 1\n"
      "mouse 150 150 0\n"
      "mouse 560 30 1   # Exit\n"
      "mouse 300 300 1  # never read\n"
      "mouse 300 300 0\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.stderr_text, "");
  ASSERT_FALSE(r.screen.empty());  // closing graphics still writes the final screen
  EXPECT_EQ(r.screen.at(150, 150), kBlack);
  // A press here would have left a pencil mark, as the one at (150,150) did, so the lines after
  // Exit had no effect.
  EXPECT_EQ(r.screen.at(300, 300), kWhite);
}

TEST(ShellE2E, BadScriptLinesAreReportedWithTheirLineAndNothingRuns) {
  struct Case {
    const char* script;
    const char* where;
  };
  for (const Case& c : {Case{"mouse 10 10 1\nmouse 640 10 1\n", "script.txt:2: "},
                        Case{"# fine\n\nclick 3 4\n", "script.txt:3: "},
                        Case{"mouse 10 10\n", "script.txt:1: "}}) {
    SCOPED_TRACE(c.script);
    const ReplayResult r = run_replay(c.script);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.stderr_text.find(c.where), std::string::npos) << r.stderr_text;
    // No screen even for the script with a good first line, so the whole script is checked before
    // any of it is run.
    EXPECT_TRUE(r.screen.empty());
  }
}

}  // namespace
}  // namespace paint16
