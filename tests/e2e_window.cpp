// The real window on a virtual X display: xdotool works the mouse and the
// keyboard, xwd reads back what the window shows, and a recording of the
// session replayed headless must give the very same screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "devices/letterbox.h"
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
constexpr int kNewX = 100, kNewY = 30;
constexpr int kLoadX = 160, kLoadY = 30;
constexpr int kSaveAsX = 290, kSaveAsY = 30;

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

// The screen as a window smaller than 640x480 shows it: scaled down to fit, nearest neighbour.
std::vector<std::uint8_t> shrunk(const test::Screen& screen, int width, int height) {
  const Letterbox box = letterbox(width, height);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height, BLACK);
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) {
      // The source of each shown pixel, as the pointer maps it back.
      int sx = 0, sy = 0;
      drawable_to_screen(box, x, y, &sx, &sy);
      out[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(screen.at(sx, sy));
    }
  }
  return out;
}

int at(const std::vector<std::uint8_t>& pixels, int x, int y) { return pixels[static_cast<std::size_t>(y) * 640 + x]; }

// A figure of the line --stats prints at exit ("123 pixels presented"), -1 when there is none.
long stats_count(const std::string& stderr_text, const std::string& what) {
  std::smatch m;
  const std::regex figure("(\\d+) " + what);
  return std::regex_search(stderr_text, m, figure) ? std::stol(m[1]) : -1;
}

// The pixel at screen (x, y) of a window capture showing the screen enlarged by `scale`.
int shown_at(const Capture& c, int x, int y, int scale) {
  return c.pixels[static_cast<std::size_t>(y * scale) * c.width + x * scale];
}

// What a capture that showed something else was, for a failure message.
std::string described(const Capture& seen) {
  return (seen.error.empty() ? std::string("other pixels") : seen.error) + " " + std::to_string(seen.width) + "x" +
         std::to_string(seen.height);
}

// xdotool steps that press the button at (x, y) in `window` and then make `moves`.
std::vector<std::string> press_and_move(int x, int y, const std::vector<std::string>& moves,
                                        const std::string& window = "W") {
  std::vector<std::string> c = {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1"};
  c.insert(c.end(), moves.begin(), moves.end());
  return c;
}

// A pencil stroke from (150,150) to (300,225), the pencil being the tool at start-up.
std::vector<std::string> pencil_stroke() {
  std::vector<std::string> c = press_and_move(150, 150, moves_along(150, 150, 10, 5, 15, "0.02"));
  c.insert(c.end(), {"sleep", "0.05", "mouseup", "1"});
  return c;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PAINT16_REQUIRE_X_TOOLS();
    ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start";
    startup_ = test::run_replay("").screen;
    ASSERT_FALSE(startup_.empty());
    workdir_ = test::make_temp_dir();
  }

  // The screen the window shows once it has started, or a failure.
  void expect_started(WindowSession& session) {
    Capture seen;
    ASSERT_TRUE(session.wait_for_pixels(startup_.pixels, &seen))
        << "the window never showed the start-up screen: " << described(seen) << "\n" << session.stderr_text();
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

  EXPECT_TRUE(session.xdotool(pencil_stroke()));
  Capture shown;
  EXPECT_TRUE(session.wait_until([](const Capture& c) { return at(c.pixels, 300, 225) == BLACK; }, &shown))
      << "the stroke's end never showed";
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

// A rubber-band line changes a different rectangle on every move. What the
// window shows at the end must be the framebuffer, pixel for pixel, at
// either scale, and presenting must have sent only what changed.
TEST_F(WindowTest, ADraggedLineShowsExactlyTheFramebufferAndOnlyChangedRectanglesArePresented) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const std::string script = workdir_ + "/drag" + std::to_string(scale) + ".txt";
    WindowSession session(display_, workdir_, {"--record", script, "--stats", "--scale", std::to_string(scale)});
    Capture seen;
    ASSERT_TRUE(session.wait_for_pixels(letterboxed(startup_, 640 * scale, 480 * scale, scale), &seen))
        << described(seen);
    const auto at_scale = [&](int v) { return std::to_string(v * scale); };
    EXPECT_TRUE(session.click(kLineToolX * scale, kLineToolY * scale));
    std::vector<std::string> drag = {"mousemove", "--window", "W", at_scale(150), at_scale(150), "mousedown", "1"};
    for (int i = 1; i <= 60; ++i) {
      const int step = i <= 40 ? i : 80 - i;  // out and part of the way back
      drag.insert(drag.end(), {"sleep", "0.01", "mousemove", "--window", "W", at_scale(150 + 4 * step),
                               at_scale(150 + 2 * step)});
    }
    drag.insert(drag.end(), {"mouseup", "1"});
    EXPECT_TRUE(session.xdotool(drag));
    // The line ends at (230,190) once the button is up, and then the screen stays as it is.
    Capture shown, previous;
    EXPECT_TRUE(session.wait_until(
        [&](const Capture& c) {
          const bool settled = shown_at(c, 230, 190, scale) == BLACK && c.pixels == previous.pixels;
          previous = c;
          return settled;
        },
        &shown))
        << "the line never showed";
    EXPECT_TRUE(session.click(kExitX * scale, kExitY * scale));
    EXPECT_EQ(session.wait_for_exit(), 1);

    const test::ReplayResult replay = test::run_replay(file_text(script));
    EXPECT_EQ(replay.status, 1) << replay.stderr_text;
    ASSERT_FALSE(replay.screen.empty());
    EXPECT_EQ(replay.screen.at(230, 190), BLACK);
    const std::vector<std::uint8_t> expected = letterboxed(replay.screen, 640 * scale, 480 * scale, scale);
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < expected.size() && i < shown.pixels.size(); ++i) {
      if (shown.pixels[i] != expected[i] && differing++ == 0) first = i;
    }
    EXPECT_EQ(shown.pixels.size(), expected.size());
    EXPECT_EQ(differing, 0u) << "the window does not show the framebuffer, first at " << first % shown.width << ","
                             << first / shown.width;

    const std::string stats = session.stderr_text();
    const long frames = stats_count(stats, "frames presented"), rects = stats_count(stats, "rects presented");
    const long pixels = stats_count(stats, "pixels presented");
    EXPECT_GE(frames, 10) << stats;
    EXPECT_EQ(rects, frames) << stats;
    // Whole screens are presented only when the window is mapped or exposed;
    // the drag's frames are its changed rectangles, a small part of the screen.
    EXPECT_LT(pixels, 3 * 640 * 480 + frames * 640 * 480 / 8) << stats;
  }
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
  // The keys are all read once the text has shown and the screen stays as it is.
  Capture shown, previous;
  EXPECT_TRUE(session.wait_until(
      [&](const Capture& c) {
        const bool settled = c.pixels != startup_.pixels && c.pixels == previous.pixels;
        previous = c;
        return settled;
      },
      &shown));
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

// However the session is ended from outside, it ends as closing the window
// does: status 1, the recording complete.
TEST_F(WindowTest, SignalsAndAWindowClosedFromOutsideEndTheSessionAsClosingDoes) {
  const struct {
    const char* how;
    int signal;  // 0: xdotool windowclose
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"windowclose", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string script = workdir_ + "/closed-" + c.how + ".txt";
    WindowSession session(display_, workdir_, {"--record", script});
    expect_started(session);
    EXPECT_TRUE(session.click(400, 300));
    Capture shown;
    EXPECT_TRUE(session.wait_until([](const Capture& s) { return at(s.pixels, 400, 300) == BLACK; }, &shown));
    if (c.signal != 0) {
      kill(session.pid(), c.signal);
    } else {
      EXPECT_TRUE(session.xdotool({"windowclose", "W"}));
    }
    EXPECT_EQ(session.wait_for_exit(5s), 1);
    EXPECT_EQ(session.stderr_text().find("Sanitizer"), std::string::npos) << session.stderr_text();
    // The script holds the click; replayed, it runs out of input instead of choosing Exit.
    expect_replay_matches(script, shown, 0);
  }
}

// A drag that leaves the window goes on outside it, clamped to the screen's
// edge, and a release out there ends it there: X's own grab while the
// button is held brings those moves and the release.
TEST_F(WindowTest, ADragThatLeavesTheWindowFollowsToTheEdgeAndIsReleasedThere) {
  const std::string script = workdir_ + "/outside.txt";
  WindowSession session(display_, workdir_, {"--record", script, "--scale", "1"});
  expect_started(session);
  EXPECT_TRUE(session.xdotool({"windowmove", "--sync", "W", "200", "200"}));
  EXPECT_TRUE(session.click(kLineToolX, kLineToolY));
  EXPECT_TRUE(session.xdotool(press_and_move(300, 200,
                                             {"sleep", "0.1", "mousemove", "--window", "W", "--", "-40", "220",
                                              "sleep", "0.1", "mousemove", "--window", "W", "--", "-50", "-30",
                                              "sleep", "0.2", "mouseup", "1", "sleep", "0.2"})));
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string recorded = file_text(script);
  // Each a line of its own; reads alike in a row may come as one line with their count.
  for (const std::string read : {"mouse 300 200 1", "mouse 0 220 1", "mouse 0 0 1", "mouse 0 0 0"}) {
    EXPECT_TRUE(std::regex_search(recorded, std::regex("(^|\n)" + read + "( \\d+)?\n"))) << read << " in\n" << recorded;
  }
}

// A display that stops answering leaves the program inside a round trip,
// where no read comes to see a signal: one second after the first signal,
// or at a second one, the session ends all the same, with its recording
// and its --stats line. Closing the window from outside while a prompt
// waits for a name leaves no X error and loses no line either.
TEST_F(WindowTest, AStuckDisplayOrAWindowClosedUnderAPromptStillEndsTheSessionWithItsRecordingAndStats) {
  const struct {
    const char* how;
    int signals;  // SIGTERMs sent while the display is stopped; 0: xdotool windowclose under the prompt
  } cases[] = {{"one signal", 1}, {"two signals", 2}, {"windowclose", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    const std::string script = workdir_ + "/stuck-" + std::to_string(c.signals) + ".txt";
    WindowSession session(display, workdir_, {"--record", script, "--stats"});
    Capture seen;
    ASSERT_TRUE(session.wait_for_pixels(startup_.pixels, &seen)) << described(seen);
    EXPECT_TRUE(session.click(400, 300));
    EXPECT_TRUE(session.wait_until([](const Capture& s) { return at(s.pixels, 400, 300) == BLACK; }, &seen));
    if (c.signals == 0) {
      EXPECT_TRUE(session.click(kSaveAsX, kSaveAsY));
      EXPECT_TRUE(session.xdotool({"sleep", "0.3", "windowclose", "W"}));
    } else {
      // Ending then waits on the display, in SDL's round trips.
      kill(display.pid(), SIGSTOP);
      for (int i = 0; i < c.signals; ++i) kill(session.pid(), SIGTERM);
    }
    const int status = session.wait_for_exit(10s);
    if (c.signals != 0) kill(display.pid(), SIGCONT);
    EXPECT_EQ(status, 1) << session.stderr_text();
    const std::string errors = session.stderr_text();
    EXPECT_EQ(errors.find("X Error"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("connection to the display was lost"), std::string::npos) << errors;
    EXPECT_NE(errors.find("frames presented"), std::string::npos) << errors;
    EXPECT_NE(file_text(script).find("mouse 400 300 1"), std::string::npos) << file_text(script);
  }
}

// Clicks and keys far faster than any hand: the window keeps up, answers
// Exit at once afterwards, and the recording replays to the screen it showed.
TEST_F(WindowTest, AFloodOfClicksAndKeysLeavesTheWindowAnsweringAndTheRecordingWhole) {
  const std::string script = workdir_ + "/flood.txt";
  WindowSession session(display_, workdir_, {"--record", script, "--stats"});
  expect_started(session);
  EXPECT_TRUE(session.xdotool({"mousemove", "--window", "W", "400", "300", "click", "--repeat", "20000", "--delay",
                               "0", "1", "key", "--repeat", "3000", "--delay", "0", "a"}));
  EXPECT_TRUE(session.xdotool({"mousemove", "--window", "W", "420", "310", "click", "1"}));
  Capture shown;
  EXPECT_TRUE(session.wait_until([](const Capture& s) { return at(s.pixels, 420, 310) == BLACK; }, &shown));
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(10s), 1) << session.stderr_text();
  expect_replay_matches(script, shown);
}

// The server going away races with whatever the program does at that moment:
// try it many times, idle and in the middle of a drag.
TEST_F(WindowTest, LosingTheDisplayEndsTheSessionWithStatusOneAndTheRecordingEveryTime) {
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    const std::string script = workdir_ + "/lost" + std::to_string(round) + ".txt";
    WindowSession session(display, workdir_, {"--record", script});
    expect_started(session);
    EXPECT_TRUE(session.click(400, 300));
    Capture shown;
    EXPECT_TRUE(session.wait_until([](const Capture& s) { return at(s.pixels, 400, 300) == BLACK; }, &shown));
    std::thread dragging;
    if (round % 2 == 1) {
      // A pencil stroke that the end of the server cuts short.
      const std::vector<std::string> stroke =
          press_and_move(100, 100, moves_along(100, 100, 2, 1, 100, "0.002"), session.window());
      dragging = std::thread([&session, stroke] { (void)session.xdotool(stroke); });
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * (round % 5)));
    }
    display.stop(round % 3 == 0 ? SIGKILL : SIGTERM);
    if (dragging.joinable()) dragging.join();
    EXPECT_EQ(session.wait_for_exit(3s), 1) << session.stderr_text();
    EXPECT_NE(file_text(script).find("mouse 400 300 1"), std::string::npos) << file_text(script);
  }
}

TEST(WindowNoDisplay, WithoutADisplayTheProgramSaysSoAndEndsWithStatusTwo) {
  test::Spawn program;
  program.argv = {PAINT16_BINARY};
  program.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  const std::string workdir = test::make_temp_dir();
  program.workdir = workdir;
  program.stderr_path = workdir + "/stderr.txt";
  EXPECT_EQ(test::wait_for_exit(test::spawn(program), 10s), 2);
  EXPECT_NE(file_text(program.stderr_path).find("no window could be opened"), std::string::npos)
      << file_text(program.stderr_path);
}

TEST_F(WindowTest, TheTitleShowsThePictureNameThroughSaveAsNewAndLoad) {
  WindowSession session(display_, workdir_, {});
  expect_started(session);
  EXPECT_EQ(test::title_once(display_, session, "NONAME - paint16"), "NONAME - paint16");
  EXPECT_TRUE(session.click(kSaveAsX, kSaveAsY));
  EXPECT_TRUE(session.xdotool({"type", "--delay", "20", "pic"}));
  EXPECT_TRUE(session.xdotool({"key", "Return"}));
  EXPECT_EQ(test::title_once(display_, session, "pic - paint16"), "pic - paint16");
  EXPECT_TRUE(session.click(kNewX, kNewY));
  EXPECT_EQ(test::title_once(display_, session, "noname - paint16"), "noname - paint16");
  EXPECT_TRUE(session.click(kLoadX, kLoadY));
  EXPECT_TRUE(session.xdotool({"type", "--delay", "20", "pic"}));
  EXPECT_TRUE(session.xdotool({"key", "Return"}));
  EXPECT_EQ(test::title_once(display_, session, "pic - paint16"), "pic - paint16");
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);
}

TEST_F(WindowTest, LargerWindowsShowWholeMultiplesLetterboxedAndMapThePointerBack) {
  const std::string script = workdir_ + "/scaled.txt";
  WindowSession session(display_, workdir_, {"--record", script, "--scale", "2"});
  Capture seen;
  ASSERT_TRUE(session.wait_for_pixels(letterboxed(startup_, 1280, 960, 2), &seen)) << described(seen);

  // One pixel too narrow for twice the screen: back to a factor of 1, with
  // bars of 319 left, 320 right and 260 above and below.
  EXPECT_TRUE(session.xdotool({"windowmove", "W", "0", "0", "windowsize", "W", "1279", "1000"}));
  ASSERT_TRUE(session.wait_for_pixels(letterboxed(startup_, 1279, 1000, 1), &seen)) << described(seen);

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

// The menu and palettes never fall outside a small window: the whole screen
// is scaled down into it, and the pointer maps back through the same scale.
TEST_F(WindowTest, ASmallWindowShowsTheWholeScreenScaledDown) {
  const std::string script = workdir_ + "/small.txt";
  WindowSession session(display_, workdir_, {"--record", script});
  expect_started(session);
  EXPECT_TRUE(session.xdotool({"windowsize", "W", "400", "240"}));
  Capture seen;
  ASSERT_TRUE(session.wait_for_pixels(shrunk(startup_, 400, 240), &seen)) << described(seen);
  // A 320x240 image between bars of 40: Exit at half its place.
  EXPECT_TRUE(session.click(40 + kExitX / 2, kExitY / 2));
  EXPECT_EQ(session.wait_for_exit(), 1);
  EXPECT_NE(file_text(script).find("mouse 580 30 1"), std::string::npos) << file_text(script);
}

TEST_F(WindowTest, AScaleLargerThanTheDisplayShrinksToTheLargestThatFits) {
  // The display is 1280x1024: scale 2 fits, 3 does not.
  WindowSession session(display_, workdir_, {"--scale", "3"});
  Capture seen;
  ASSERT_TRUE(session.wait_for_pixels(letterboxed(startup_, 1280, 960, 2), &seen)) << described(seen);
  EXPECT_TRUE(session.click(2 * kExitX, 2 * kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string errors = session.stderr_text();
  EXPECT_NE(errors.find("--scale 3 does not fit"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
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
    // Nothing changes on this screen but the tool's mark: frames beyond those are wasted work.
    EXPECT_LE(frames_without_drag, 4);
  }

  WindowSession session(display_, workdir_, {"--stats"});
  expect_started(session);
  EXPECT_TRUE(session.click(kLineToolX, kLineToolY));
  // The line's end dragged along 120 points, a move every 10 ms.
  std::vector<std::string> drag = press_and_move(150, 150, moves_along(150, 150, 3, 1, 120, "0.01"));
  drag.insert(drag.end(), {"mouseup", "1"});
  EXPECT_TRUE(session.xdotool(drag));
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string stats = session.stderr_text();
  EXPECT_GT(test::frames_presented(stats), frames_without_drag) << stats;
}

// Ctrl+Z undoes and Ctrl+Y or Ctrl+Shift+Z redo while the program waits for
// a press; in a drag they do nothing, typed ahead Ctrl+Z is no kept key, and
// while the text tool reads the keyboard it is the key code 26. The
// recording holds the undo and redo lines and replays to the same screen.
TEST_F(WindowTest, CtrlZUndoesAndCtrlYRedoesWhileThePressIsAwaited) {
  const std::string script = workdir_ + "/undo.txt";
  WindowSession session(display_, workdir_, {"--record", script});
  expect_started(session);

  EXPECT_TRUE(session.xdotool(pencil_stroke()));
  std::this_thread::sleep_for(500ms);
  const Capture stroked = session.capture();
  ASSERT_TRUE(stroked.error.empty()) << stroked.error;
  ASSERT_EQ(at(stroked.pixels, 220, 185), BLACK);

  Capture seen;
  EXPECT_TRUE(session.xdotool({"key", "ctrl+z"}));
  EXPECT_TRUE(session.wait_for_pixels(startup_.pixels, &seen)) << "Ctrl+Z did not undo the stroke";
  EXPECT_TRUE(session.xdotool({"key", "ctrl+y"}));
  EXPECT_TRUE(session.wait_for_pixels(stroked.pixels, &seen)) << "Ctrl+Y did not redo the stroke";
  EXPECT_TRUE(session.xdotool({"key", "--delay", "100", "ctrl+z", "ctrl+shift+z"}));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(session.wait_for_pixels(stroked.pixels, &seen)) << "Ctrl+Shift+Z did not redo the stroke";

  // A line dragged from (200,300) to (380,360), Ctrl+Z pressed half way.
  EXPECT_TRUE(session.click(kLineToolX, kLineToolY));
  std::vector<std::string> drag = press_and_move(200, 300, moves_along(200, 300, 10, 2, 9, "0.02"));
  const std::vector<std::string> second_half = moves_along(290, 318, 10, 2, 9, "0.02");
  drag.insert(drag.end(), {"key", "ctrl+z"});
  drag.insert(drag.end(), second_half.begin(), second_half.end());
  drag.insert(drag.end(), {"sleep", "0.05", "mouseup", "1"});
  EXPECT_TRUE(session.xdotool(drag));
  std::this_thread::sleep_for(500ms);
  const Capture lined = session.capture();
  ASSERT_TRUE(lined.error.empty()) << lined.error;
  EXPECT_EQ(at(lined.pixels, 380, 336), BLACK) << "the line's end";
  EXPECT_EQ(at(lined.pixels, 220, 185), BLACK) << "Ctrl+Z in the drag took the stroke back";

  // "a" is kept for the text tool; the Ctrl+Z after it undoes the line.
  EXPECT_TRUE(session.xdotool({"type", "a"}));
  EXPECT_TRUE(session.xdotool({"key", "ctrl+z"}));
  EXPECT_TRUE(session.wait_for_pixels(stroked.pixels, &seen)) << "Ctrl+Z did not undo the line";
  EXPECT_TRUE(session.click(kTextToolX, kTextToolY));
  EXPECT_TRUE(session.click(300, 100));
  EXPECT_TRUE(session.xdotool({"key", "--delay", "20", "ctrl+z", "Return"}));
  std::this_thread::sleep_for(500ms);
  const Capture shown = session.capture();
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);

  std::string keys;
  std::string requests;
  std::istringstream lines(file_text(script));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("key ", 0) == 0) keys += line.substr(4) + " ";
    if (line == "undo" || line == "redo") requests += line + " ";
  }
  EXPECT_EQ(keys, "97 26 13 ");
  EXPECT_EQ(requests, "undo redo undo redo undo ");
  expect_replay_matches(script, shown);
}

// Ctrl+S saves and Ctrl+O loads while the program waits for a press, as a
// click on Save or Load that the recording holds as mouse lines; while the
// text tool reads the keyboard they are the key codes 19 and 15.
TEST_F(WindowTest, CtrlSSavesAndCtrlOLoadsAsAClickOnTheirMenuEntry) {
  const std::string script = workdir_ + "/menu_keys.txt";
  WindowSession session(display_, workdir_, {"--record", script});
  expect_started(session);

  EXPECT_TRUE(session.xdotool(pencil_stroke()));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(session.xdotool({"key", "ctrl+s"}));
  const std::string saved = workdir_ + "/NONAME";
  for (int i = 0; i < 100 && file_text(saved).size() == 0; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(file_text(saved).empty()) << "Ctrl+S did not save NONAME";
  EXPECT_TRUE(session.click(kNewX, kNewY));
  EXPECT_EQ(test::title_once(display_, session, "noname - paint16"), "noname - paint16");
  EXPECT_TRUE(session.xdotool({"key", "ctrl+o"}));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(session.xdotool({"type", "--delay", "20", "NONAME"}));
  EXPECT_TRUE(session.xdotool({"key", "Return"}));
  EXPECT_EQ(test::title_once(display_, session, "NONAME - paint16"), "NONAME - paint16") << "Ctrl+O did not load";

  EXPECT_TRUE(session.click(kTextToolX, kTextToolY));
  EXPECT_TRUE(session.click(300, 100));
  EXPECT_TRUE(session.xdotool({"key", "--delay", "20", "ctrl+s", "ctrl+o", "Return"}));
  std::this_thread::sleep_for(500ms);
  const Capture shown = session.capture();
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1);

  const std::string recorded = file_text(script);
  std::string keys;
  std::istringstream lines(recorded);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("key ", 0) == 0) keys += line.substr(4) + " ";
  }
  EXPECT_EQ(keys, "78 79 78 65 77 69 13 19 15 13 ");
  EXPECT_TRUE(std::regex_search(recorded, std::regex("mouse 220 30 1( \\d+)?\nmouse 220 30 0"))) << recorded;
  // Load reads the name before the program reads the mouse again, and so the release.
  EXPECT_TRUE(std::regex_search(recorded, std::regex("mouse 160 30 1( \\d+)?\n(key \\d+\n)+mouse 160 30 0"))) << recorded;
  expect_replay_matches(script, shown);
}

}  // namespace
}  // namespace paint16
