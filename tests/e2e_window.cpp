// The real window on a virtual X display: xdotool works the mouse and the
// keyboard, xwd reads back what the window shows, and a recording of the
// session replayed headless must give the very same screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "support/replay_run.h"
#include "support/x_session.h"

namespace paint16 {
namespace {

using namespace std::chrono_literals;
using test::Capture;
using test::file_text;
using test::moves_along;
using test::VirtualDisplay;
using test::WindowSession;

// Window coordinates at scale 1 of things on the start-up screen.
constexpr int kExitX = 580, kExitY = 30;
constexpr int kLineToolX = 55, kLineToolY = 55;
constexpr int kTextToolX = 25, kTextToolY = 205;

// The screen as a width x height window shows it: enlarged by `scale`, centred, black around.
std::vector<std::uint8_t> letterboxed(const test::Screen& screen, int width, int height, int scale) {
  const int left = (width - 640 * scale) / 2, top = (height - 480 * scale) / 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height, BLACK);
  for (int y = 0; y < 480 * scale; ++y) {
    for (int x = 0; x < 640 * scale; ++x) {
      out[static_cast<std::size_t>(top + y) * width + left + x] = static_cast<std::uint8_t>(screen.at(x / scale, y / scale));
    }
  }
  return out;
}

int at(const std::vector<std::uint8_t>& pixels, int x, int y) { return pixels[static_cast<std::size_t>(y) * 640 + x]; }

// Skips the test where the X tools are not installed; on CI they must be.
#define REQUIRE_X_TOOLS()                                                              \
  do {                                                                                 \
    const std::string missing = test::missing_tools();                                 \
    if (!missing.empty()) {                                                            \
      if (std::getenv("CI") != nullptr) FAIL() << "not installed: " << missing;        \
      GTEST_SKIP() << "not installed: " << missing;                                    \
    }                                                                                  \
  } while (0)

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_X_TOOLS();
    ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start";
    startup_ = test::run_replay("").screen;
    ASSERT_FALSE(startup_.empty());
    workdir_ = test::make_temp_dir();
  }

  // The screen the window shows once it has started, or a failure.
  void expect_started(WindowSession& session) {
    Capture seen;
    ASSERT_TRUE(session.wait_for_pixels(startup_.pixels, &seen))
        << "the window never showed the start-up screen: " << (seen.error.empty() ? "other pixels" : seen.error)
        << " " << seen.width << "x" << seen.height << "\n" << session.stderr_text();
  }

  // The recorded session, replayed headless, ends as the window did and shows what it showed.
  void expect_replay_matches(const std::string& script_path, const Capture& shown, int status = 1) {
    const test::ReplayResult replay = test::run_replay(file_text(script_path));
    EXPECT_EQ(replay.status, status) << replay.stderr_text;
    ASSERT_FALSE(replay.screen.empty());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) differing += shown.pixels[i] != replay.screen.pixels[i];
    EXPECT_EQ(differing, 0u) << "pixels differ between the window and the replay of " << script_path;
  }

  VirtualDisplay display_;
  test::Screen startup_;
  std::string workdir_;
};

TEST_F(WindowTest, PencilStrokeIsDrawnRecordedAndReplayedToTheSameScreen) {
  const std::string script = workdir_ + "/session.txt";
  WindowSession session(display_, workdir_, {"--record", script});
  expect_started(session);

  // A stroke from (150,150) to (300,225), the pencil being the tool at start-up.
  std::vector<std::string> stroke = {"mousemove", "--window", "W", "150", "150", "mousedown", "1"};
  const std::vector<std::string> moves = moves_along(150, 150, 10, 5, 15, "0.02");
  stroke.insert(stroke.end(), moves.begin(), moves.end());
  stroke.insert(stroke.end(), {"sleep", "0.05", "mouseup", "1"});
  EXPECT_TRUE(session.xdotool(stroke));
  std::this_thread::sleep_for(500ms);
  const Capture shown = session.capture();
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  for (const auto& [x, y] : {std::pair{150, 150}, {220, 185}, {300, 225}}) {
    EXPECT_EQ(startup_.at(x, y), WHITE);
    EXPECT_EQ(at(shown.pixels, x, y), BLACK) << "no stroke at " << x << "," << y;
  }
  EXPECT_EQ(at(shown.pixels, 150, 200), WHITE);

  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string errors = session.stderr_text();
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;

  const std::string recorded = file_text(script);
  EXPECT_NE(recorded.find("mouse 150 150 1"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("mouse 580 30 1"), std::string::npos) << recorded;
  expect_replay_matches(script, shown);
}

TEST_F(WindowTest, TypedKeysAreBufferedAndReachTheTextToolWithTheirPcCodes) {
  const std::string script = workdir_ + "/keys.txt";
  WindowSession session(display_, workdir_, {"--record", script});
  expect_started(session);

  // Typed while the program only reads the mouse: a PC keeps the first 15.
  EXPECT_TRUE(session.xdotool({"type", "--delay", "20", "abcdefghijklmnopqrst"}));
  EXPECT_TRUE(session.click(kTextToolX, kTextToolY));
  EXPECT_TRUE(session.click(200, 100));
  // Letters as text, a function key as 0 and its scan code, Ctrl+B as 2, Enter as 13.
  EXPECT_TRUE(session.xdotool({"type", "--delay", "20", "Hi"}));
  EXPECT_TRUE(session.xdotool({"key", "--delay", "20", "F1", "ctrl+b", "Home", "Return"}));
  std::this_thread::sleep_for(500ms);
  const Capture shown = session.capture();
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);

  std::string keys;
  std::istringstream lines(file_text(script));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("key ", 0) == 0) keys += line.substr(4) + " ";
  }
  EXPECT_EQ(keys, "97 98 99 100 101 102 103 104 105 106 107 108 109 110 111 72 105 0 59 2 0 71 13 ");
  expect_replay_matches(script, shown);
}

TEST_F(WindowTest, ClosingEndsTheSessionAsExitDoesWithTheRecordingComplete) {
  const std::string script = workdir_ + "/closed.txt";
  WindowSession session(display_, workdir_, {"--record", script});
  expect_started(session);
  EXPECT_TRUE(session.click(400, 300));
  std::this_thread::sleep_for(300ms);
  const Capture shown = session.capture();
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  EXPECT_EQ(at(shown.pixels, 400, 300), BLACK);
  // The session is asked to quit the way a desktop asks it (SDL turns this into a quit event).
  kill(session.pid(), SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 1);
  EXPECT_EQ(session.stderr_text().find("Sanitizer"), std::string::npos) << session.stderr_text();
  // The script holds the click; replayed, it runs out of input instead of choosing Exit.
  expect_replay_matches(script, shown, 0);
}

TEST_F(WindowTest, LargerWindowsShowWholeMultiplesLetterboxedAndMapThePointerBack) {
  const std::string script = workdir_ + "/scaled.txt";
  WindowSession session(display_, workdir_, {"--record", script, "--scale", "2"});
  Capture seen;
  ASSERT_TRUE(session.wait_for_pixels(letterboxed(startup_, 1280, 960, 2), &seen))
      << (seen.error.empty() ? "other pixels" : seen.error) << " " << seen.width << "x" << seen.height;

  // One pixel too narrow for twice the screen: back to a factor of 1, with
  // bars of 319 left, 320 right and 260 above and below.
  EXPECT_TRUE(session.xdotool({"windowmove", "W", "0", "0", "windowsize", "W", "1279", "1000"}));
  ASSERT_TRUE(session.wait_for_pixels(letterboxed(startup_, 1279, 1000, 1), &seen))
      << (seen.error.empty() ? "other pixels" : seen.error) << " " << seen.width << "x" << seen.height;

  // Screen pixel (200,150), then a click in the bar left of (0,150).
  EXPECT_TRUE(session.click(319 + 200, 260 + 150));
  EXPECT_TRUE(session.click(5, 260 + 150));
  EXPECT_TRUE(session.click(319 + kExitX, 260 + kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string recorded = file_text(script);
  EXPECT_NE(recorded.find("mouse 200 150 1"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("mouse 0 150 1"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("mouse 580 30 1"), std::string::npos) << recorded;
}

// A screen that does not change is presented once, not over and over while
// the program polls; a drag is presented as it moves.
TEST_F(WindowTest, AStillScreenIsNotPresentedAgainWhileADragIs) {
  long frames_without_drag = -1;
  {
    WindowSession session(display_, workdir_, {"--stats"});
    expect_started(session);
    EXPECT_TRUE(session.click(kLineToolX, kLineToolY));
    EXPECT_TRUE(session.click(kExitX, kExitY));
    EXPECT_EQ(session.wait_for_exit(), 1);
    frames_without_drag = test::frames_presented(session.stderr_text());
    ASSERT_GE(frames_without_drag, 1) << session.stderr_text();
    // Nothing changes on this screen: frames beyond the first are wasted work.
    EXPECT_LE(frames_without_drag, 3);
  }

  WindowSession session(display_, workdir_, {"--stats"});
  expect_started(session);
  EXPECT_TRUE(session.click(kLineToolX, kLineToolY));
  // The line's end dragged along 120 points, a move every 10 ms.
  std::vector<std::string> drag = {"mousemove", "--window", "W", "150", "150", "mousedown", "1"};
  const std::vector<std::string> moves = moves_along(150, 150, 3, 1, 120, "0.01");
  drag.insert(drag.end(), moves.begin(), moves.end());
  drag.insert(drag.end(), {"mouseup", "1"});
  EXPECT_TRUE(session.xdotool(drag));
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string stats = session.stderr_text();
  EXPECT_GT(test::frames_presented(stats), frames_without_drag) << stats;
}

}  // namespace
}  // namespace paint16
