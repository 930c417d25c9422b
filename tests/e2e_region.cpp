#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/replay_run.h"

namespace paint16 {
namespace {

using test::ReplayResult;
using test::run_replay;
using test::Screen;

constexpr int kBlack = 0, kBlue = 1, kRed = 4, kYellow = 14, kWhite = 15;

// Presses and releases at one place.
std::string click(int x, int y) { return test::press_release(x, y); }
const std::string kFillTool = click(55, 115);
const std::string kEraserTool = click(55, 205);
const std::string kClipButton = click(40, 385);
const std::string kRedSwatch = click(240, 420);
const std::string kBlueSwatch = click(150, 420);
const std::string kYellowSwatch = click(150, 450);

Screen run_ok(const std::string& script) {
  const ReplayResult r = run_replay(script);
  EXPECT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_FALSE(r.screen.empty());
  return r.screen;
}

// The pixels of colour c joined to (x, y) through horizontal and vertical
// neighbours, marked in a 640x480 mask.
std::vector<bool> area_of(const Screen& s, int x, int y) {
  std::vector<bool> in(640 * 480, false);
  const int c = s.at(x, y);
  std::deque<std::pair<int, int>> todo{{x, y}};
  in[y * 640 + x] = true;
  while (!todo.empty()) {
    const auto [px, py] = todo.front();
    todo.pop_front();
    const int next[4][2] = {{px, py - 1}, {px + 1, py}, {px, py + 1}, {px - 1, py}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[0] >= 640 || n[1] < 0 || n[1] >= 480) continue;
      if (in[n[1] * 640 + n[0]] || s.at(n[0], n[1]) != c) continue;
      in[n[1] * 640 + n[0]] = true;
      todo.emplace_back(n[0], n[1]);
    }
  }
  return in;
}

// A fill recolours exactly its area of the screen before it, wherever it
// leads. Returns how many of its pixels lie off the canvas bounds.
long expect_fill(const Screen& before, const Screen& after, int x, int y, int colour) {
  const std::vector<bool> in = area_of(before, x, y);
  long off_canvas = 0;
  for (int py = 0; py < 480; ++py) {
    for (int px = 0; px < 640; ++px) {
      const bool filled = in[py * 640 + px];
      off_canvas += filled && (px < 70 || px > 620 || py < 40 || py > 400);
      EXPECT_EQ(after.at(px, py), filled ? colour : before.at(px, py)) << px << "," << py;
      if (::testing::Test::HasFailure()) return off_canvas;
    }
  }
  return off_canvas;
}

TEST(RegionE2E, FillOfTheCanvasAndFillFromTheFrameIntoTheLayout) {
  const Screen chosen = run_ok(kFillTool + kRedSwatch);
  const Screen canvas = run_ok(kFillTool + kRedSwatch + click(300, 200));
  EXPECT_EQ(expect_fill(chosen, canvas, 300, 200, kRed), 0);
  EXPECT_EQ(canvas.at(70, 200), kBlack) << "the frame bounds the canvas";

  const Screen frame = run_ok(kFillTool + kRedSwatch + click(70, 200));
  EXPECT_GT(expect_fill(chosen, frame, 70, 200, kRed), 0) << "the black runs on into the layout";
}

TEST(RegionE2E, HeldEraserLeavesAWhiteSwath) {
  std::string script = kFillTool + kRedSwatch + click(300, 200) + kEraserTool;
  for (int x = 200; x <= 260; x += 5) script += test::mouse_line(x, 200, 1);
  script += "mouse 260 200 0\n";
  const Screen s = run_ok(script);
  for (int y = 190; y <= 220; ++y) {
    for (int x = 190; x <= 280; ++x) {
      const bool swath = x >= 200 && x <= 270 && y >= 200 && y <= 210;
      ASSERT_EQ(s.at(x, y), swath ? kWhite : kRed) << x << "," << y;
    }
  }
}

TEST(RegionE2E, WindowLineClippingSession) {
  const Screen s = run_ok(
      kFillTool + kYellowSwatch + click(400, 300) + kBlueSwatch + kClipButton +
      // the window (200,100)-(300,200)
      "mouse 200 100 1\nmouse 250 150 1\nmouse 300 200 1\nmouse 300 200 0\n" +
      click(220, 150) + click(280, 150) +  // inside
      click(150, 170) + click(250, 170) +  // across the left edge
      click(350, 120) + click(400, 120) +  // wholly to the right
      "mouse 500 300 2\nmouse 500 300 0\n");
  for (int x = 140; x <= 410; ++x) {
    const bool inside = x >= 220 && x <= 280;
    EXPECT_EQ(s.at(x, 150), inside ? kBlue : kYellow) << x;
    // The pixel on the left edge of the window takes back its colour from
    // before the outline when the outline is withdrawn.
    EXPECT_EQ(s.at(x, 170), x > 200 && x <= 250 ? kBlue : kYellow) << x;
    EXPECT_EQ(s.at(x, 120), x >= 350 && x <= 400 ? kWhite : kYellow) << x;
  }
  // No trace of the outline or of the window drag.
  for (int x = 200; x <= 300; ++x) {
    EXPECT_EQ(s.at(x, 100), kYellow) << x;
    EXPECT_EQ(s.at(x, 200), kYellow) << x;
  }
  for (int y = 100; y <= 200; ++y) {
    if (y != 150 && y != 170) {
      EXPECT_EQ(s.at(300, y), kYellow) << y;
    }
    EXPECT_EQ(s.at(250, y), y == 150 || y == 170 ? kBlue : kYellow) << y;
  }
}

}  // namespace
}  // namespace paint16
