// --timelapse through the real program: the GIF is read back with giflib and
// drawn as a browser draws it, transparency and disposal honoured, and each
// frame is compared with the screen that the session gives at that point,
// which `shot` lines after every line of the script write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "support/gif_frames.h"
#include "support/replay_run.h"
#include "support/script_lines.h"

namespace paint16 {
namespace {

using test::mouse_line;
using test::press_release;

// A pencil stroke from (x, y) to the right.
std::string stroke(int x, int y, int length = 30) {
  return mouse_line(x, y, 1) + mouse_line(x + length / 2, y + 5, 1) + mouse_line(x + length, y, 1) +
         mouse_line(x + length, y, 0);
}

// A line tool drag: its rubber band moves at each read.
std::string line_drag(int x1, int y1, int x2, int y2) {
  return press_release(55, 55) + mouse_line(x1, y1, 1) + mouse_line((x1 + x2) / 2, y1, 1) +
         mouse_line((x1 + x2) / 2, y2, 1) + mouse_line(x2, y2, 1) + mouse_line(x2, y2, 0);
}

// The session with a shot before its first line and after each of the
// others; the shots' screens in order.
struct ShotSession {
  std::string script;
  int shots = 0;
};
ShotSession with_shots(const std::string& session) {
  ShotSession s;
  std::size_t pos = 0;
  s.script = "shot s0.png\n";
  s.shots = 1;
  while (pos < session.size()) {
    const std::size_t nl = session.find('\n', pos);
    s.script += session.substr(pos, nl - pos + 1) + "shot s" + std::to_string(s.shots++) + ".png\n";
    pos = nl + 1;
  }
  return s;
}

struct TimelapseRun {
  test::ReplayResult replay;
  test::GifAnimation gif;
  std::vector<test::Screen> shots;
};

TimelapseRun run_timelapse(const std::string& session, const std::vector<std::string>& options = {}, int status = 0) {
  TimelapseRun run;
  const ShotSession s = with_shots(session);
  std::vector<std::string> args = {"--timelapse", "out.gif"};
  args.insert(args.end(), options.begin(), options.end());
  run.replay = test::run_replay(s.script, "", args);
  EXPECT_EQ(run.replay.status, status) << run.replay.stderr_text;
  run.gif = test::read_gif(run.replay.workdir + "/out.gif");
  EXPECT_TRUE(run.gif.ok) << run.gif.error;
  for (int i = 0; i < s.shots; ++i) {
    run.shots.push_back(test::read_screen_png(run.replay.workdir + "/s" + std::to_string(i) + ".png"));
  }
  return run;
}

// Each frame is the screen of a shot, in the order of the shots, and the
// last one is the final screenshot; the shots the frames were at.
std::vector<int> frame_shots(const TimelapseRun& run) {
  std::vector<int> at;
  std::size_t next = 0;
  for (std::size_t f = 0; f < run.gif.frames.size(); ++f) {
    const auto& screen = run.gif.frames[f].screen;
    while (next < run.shots.size() && run.shots[next].pixels != screen) ++next;
    EXPECT_LT(next, run.shots.size()) << "frame " << f << " is no screen the session showed after frame " << f - 1;
    at.push_back(static_cast<int>(next));
  }
  if (!run.gif.frames.empty()) {
    EXPECT_EQ(run.gif.frames.back().screen, run.replay.screen.pixels) << "the last frame is not the final screen";
  }
  return at;
}

TEST(TimelapseE2E, AFrameEachTimeAStepEndsUndoAndRedoToo) {
  // Three strokes, then red and a fourth; one undone and redone: six steps.
  const std::string session = stroke(100, 100) + stroke(100, 150) + stroke(100, 200) + press_release(240, 420) +
                              stroke(300, 120) + "undo\n" + "redo\n" + mouse_line(300, 300, 0);
  const TimelapseRun run = run_timelapse(session);
  ASSERT_TRUE(run.gif.ok);
  EXPECT_EQ(run.gif.width, kScreenWidth);
  EXPECT_EQ(run.gif.height, kScreenHeight);
  std::vector<std::uint8_t> palette;
  for (const Rgb& c : kPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
  EXPECT_EQ(run.gif.palette, palette);
  EXPECT_FALSE(run.gif.local_palettes);
  EXPECT_TRUE(run.gif.loops_forever);
  // The start-up screen and one frame a step.
  ASSERT_EQ(run.gif.frames.size(), 7u);
  const std::vector<int> at = frame_shots(run);
  // The screen at the first read, then each step's as it ended: a stroke's
  // at its last move, as the release draws nothing.
  EXPECT_EQ(at, (std::vector<int>{0, 3, 7, 11, 17, 19, 20}));
  const auto& first = run.gif.frames.front();
  EXPECT_EQ(first.width * first.height, kScreenWidth * kScreenHeight);
  for (std::size_t f = 1; f <= 3; ++f) {
    const auto& frame = run.gif.frames[f];
    EXPECT_LE(frame.width, 40) << "frame " << f << " holds more than its stroke";
    EXPECT_LE(frame.height, 10) << "frame " << f << " holds more than its stroke";
  }
  for (std::size_t f = 0; f + 1 < run.gif.frames.size(); ++f) EXPECT_EQ(run.gif.frames[f].delay_cs, 10) << f;
  EXPECT_EQ(run.gif.frames.back().delay_cs, 200);
}

TEST(TimelapseE2E, ReadsAndDelayOptions) {
  // A line dragged: one step, and its rubber band drawn after the 4th, 5th
  // and 6th reads, which the 5th, 6th and 7th reads find. The last band is
  // the line the release leaves, so the step's frame repeats it.
  const std::string session = line_drag(100, 100, 300, 250) + mouse_line(300, 300, 0);
  struct Case {
    std::vector<std::string> options;
    std::vector<int> at;  // the shots the frames show
    int delay_cs;
  };
  const std::vector<Case> cases = {
      {{}, {0, 6}, 10},
      {{"--timelapse-reads", "1", "--timelapse-delay", "250"}, {0, 4, 5, 6, 6}, 25},
      {{"--timelapse-reads", "2", "--timelapse-delay", "0"}, {0, 5, 6}, 0},
      // Hundredths of a second, to the nearest, halves up.
      {{"--timelapse-delay", "15"}, {0, 6}, 2},
  };
  for (const Case& c : cases) {
    const std::string name = c.options.empty() ? "defaults" : c.options[1];
    const TimelapseRun run = run_timelapse(session, c.options);
    ASSERT_TRUE(run.gif.ok) << name;
    EXPECT_EQ(frame_shots(run), c.at) << name;
    for (std::size_t f = 0; f + 1 < run.gif.frames.size(); ++f) EXPECT_EQ(run.gif.frames[f].delay_cs, c.delay_cs) << name;
    EXPECT_EQ(run.gif.frames.back().delay_cs, 200) << name;
  }
}

TEST(TimelapseE2E, TheFinalScreenIsTheLastFrameAfterExitToo) {
  // A stroke, then Exit, which ends the session with status 1 in the middle
  // of a read: the last frame is the screen that the final screenshot shows.
  const TimelapseRun run = run_timelapse(stroke(100, 100) + mouse_line(560, 30, 1) + mouse_line(300, 300, 1), {}, 1);
  ASSERT_TRUE(run.gif.ok);
  ASSERT_GE(run.gif.frames.size(), 2u);
  EXPECT_EQ(run.gif.frames.back().screen, run.replay.screen.pixels);
}

TEST(TimelapseE2E, TwoHundredStrokesMakeTensOfKilobytes) {
  std::string session;
  for (int i = 0; i < 200; ++i) session += stroke(80 + (i % 10) * 50, 60 + (i / 10) * 16, 40);
  const test::ReplayResult r = test::run_replay(session, "", {"--timelapse", "out.gif"});
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const test::GifAnimation gif = test::read_gif(r.workdir + "/out.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.frames.size(), 201u);
  EXPECT_EQ(gif.frames.back().screen, r.screen.pixels);
  const std::size_t bytes = test::read_file(r.workdir + "/out.gif").size();
  EXPECT_LT(bytes, 100'000u);
}

TEST(TimelapseE2E, AColourPickAndAStrokeFarFromItMakeOneSmallFrame) {
  // Each stroke after a pick of the next colour of the upper row: one frame
  // round the colour box and the stroke, most of it unchanged and so
  // transparent, which the frames after it must show through to the screens
  // before.
  std::string session;
  constexpr int kStrokes = 40;
  for (int i = 0; i < kStrokes; ++i) {
    session += press_release(127 + 30 * (i % 8), 420);
    session += stroke(80 + (i % 10) * 50, 60 + (i / 10) * 16, 40);
  }
  const TimelapseRun run = run_timelapse(session);
  ASSERT_TRUE(run.gif.ok);
  ASSERT_EQ(run.gif.frames.size(), kStrokes + 1u);
  (void)frame_shots(run);
  // The first stroke is black, as the colour box is already.
  for (std::size_t f = 2; f < run.gif.frames.size(); ++f) {
    EXPECT_GE(run.gif.frames[f].transparent, 0) << "frame " << f;
    EXPECT_EQ(run.gif.frames[f].left, 31) << "frame " << f << " does not reach the colour box";
  }
  // Whole rectangles of the screen's pixels took about 2,400 bytes a stroke.
  EXPECT_LT(test::read_file(run.replay.workdir + "/out.gif").size(), 8'000u + 700u * kStrokes);
}

TEST(TimelapseE2E, WithAPictureTheGifStaysWherePaint16Started) {
  // The picture's directory becomes the current one; the GIF's relative path does not follow.
  const std::string dir = test::make_temp_dir();
  ASSERT_EQ(mkdir((dir + "/pics").c_str(), 0755), 0);
  test::write_file(dir + "/pics/art", std::vector<std::uint8_t>(197091, 4));
  const test::ReplayResult r = test::run_replay(stroke(100, 100), dir, {"--timelapse", "out.gif", "pics/art"});
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_FALSE(test::exists(dir + "/pics/out.gif"));
  const test::GifAnimation gif = test::read_gif(dir + "/out.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  // The opened picture is in the first frame already.
  EXPECT_EQ(gif.frames.front().screen[static_cast<std::size_t>(200) * kScreenWidth + 300], RED);
  EXPECT_EQ(gif.frames.back().screen, r.screen.pixels);
}

TEST(TimelapseE2E, AGifThatCannotBeWrittenFailsTheReplay) {
  const std::string dir = test::make_temp_dir();
  const test::ReplayResult r = test::run_replay(stroke(100, 100), dir, {"--timelapse", dir});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.stderr_text.find(dir), std::string::npos) << r.stderr_text;
}

}  // namespace
}  // namespace paint16
