// The undo history on the in-memory screen, and the undo and redo lines of
// replay scripts and recordings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/layout.h"
#include "base/session.h"
#include "history/undo_history.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "devices/recording_device.h"
#include "devices/replay_device.h"
#include "shell/main_loop.h"
#include "shell/screen.h"
#include "ui/indicators.h"
#include "support/memory_screen.h"
#include "support/replay_run.h"
#include "support/x_session.h"

namespace paint16 {
namespace {

// The whole screen as it is now.
std::vector<std::uint8_t> screen_now() {
  std::vector<std::uint8_t> out(kScreenWidth * kScreenHeight);
  read_block(kScreenRect, out.data());
  return out;
}

// One step that sets the pixels of r to colour c.
void fill_step(const Rect& r, int c) {
  begin_step();
  fill_solid(r, c);
  end_step();
}

// The start-up screen and an empty history.
void start_history() {
  test::start_memory_screen();
  screen();
  clear_history();
}

TEST(UndoHistory, FullCanvasStepsBeyondTheBudgetDropTheOldestFirst) {
  start_history();
  const auto colour_of_step = [](int i) { return i % 15; };  // step 0 is the start
  fill_step(kCanvas, colour_of_step(1));
  // More steps than the budget holds.
  const int steps = static_cast<int>(kHistoryBudget / history_bytes()) + 20;
  for (int i = 2; i <= steps; ++i) fill_step(kCanvas, colour_of_step(i));

  const std::size_t kept = undo_steps();
  EXPECT_GE(kept, kHistoryMinSteps);
  EXPECT_LT(kept, static_cast<std::size_t>(steps));
  EXPECT_LE(history_bytes(), kHistoryBudget);
  EXPECT_GT(history_bytes() + largest_step_bytes(), kHistoryBudget) << "a step was dropped that still fitted";

  while (undo_step()) {
  }
  EXPECT_EQ(redo_steps(), kept);
  // What is left is the picture after the newest of the dropped steps.
  const int oldest_kept = steps - static_cast<int>(kept) + 1;
  EXPECT_EQ(getpixel(kCanvas.x1, kCanvas.y1), colour_of_step(oldest_kept - 1));
  EXPECT_EQ(getpixel(kCanvas.x2, kCanvas.y2), colour_of_step(oldest_kept - 1));
  while (redo_step()) {
  }
  EXPECT_EQ(getpixel(kCanvas.x2, kCanvas.y2), colour_of_step(steps));
}

TEST(UndoHistory, AStepKeepsOnlyTheRectangleThatChanged) {
  start_history();
  ChangeAccount window;
  window.open();
  fill_step(kCanvas, RED);
  const std::size_t full = history_bytes();
  begin_step();
  putpixel(100, 100, BLUE);
  Rect presented;
  ASSERT_TRUE(window.take(&presented));  // the window presents meanwhile
  putpixel(110, 105, GREEN);
  end_step();
  // 11 by 6 pixels against 551 by 361, with the same record; the heap
  // rounds each block up to 16 bytes.
  const std::size_t small = history_bytes() - full;
  EXPECT_LE(small - 11 * 6, full - 551 * 361 + 16);
  EXPECT_LE(full - 551 * 361, small - 11 * 6 + 16);

  putpixel(111, 105, YELLOW);  // beside the step's rectangle, and no step
  putpixel(105, 102, YELLOW);  // inside it
  ASSERT_TRUE(undo_step());
  EXPECT_EQ(getpixel(100, 100), RED);
  EXPECT_EQ(getpixel(110, 105), RED);
  EXPECT_EQ(getpixel(105, 102), RED);
  EXPECT_EQ(getpixel(111, 105), YELLOW);
  // Redone, the rectangle is as it was at the undo.
  ASSERT_TRUE(redo_step());
  EXPECT_EQ(getpixel(100, 100), BLUE);
  EXPECT_EQ(getpixel(110, 105), GREEN);
  EXPECT_EQ(getpixel(105, 102), YELLOW);
}

// Sets the pixels of r in a copy of the screen to colour c.
void set_rect(const Rect& r, int c, std::vector<std::uint8_t>* screen) {
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) (*screen)[y * kScreenWidth + x] = static_cast<std::uint8_t>(c);
  }
}

// A step that changed every pixel of the screen: undo puts back all of them
// but the colour box and the pattern preview, which show the current
// choice, and so does redo.
TEST(UndoHistory, AStepKeepsWhatItChangedAnywhereButTheIndicators) {
  start_history();
  std::vector<std::uint8_t> undone = screen_now();
  fill_step(kScreenRect, LIGHTRED);
  std::vector<std::uint8_t> redone = screen_now();
  fill_solid(kColourBox, GREEN);  // a colour chosen since, no step
  set_rect(kColourBox, GREEN, &undone);
  set_rect(kColourBox, GREEN, &redone);
  set_rect(kPatternPreview, LIGHTRED, &undone);  // as the step left it
  ASSERT_TRUE(undo_step());
  EXPECT_EQ(screen_now(), undone);
  ASSERT_TRUE(redo_step());
  EXPECT_EQ(screen_now(), redone);
  // A run that changed the indicators alone is no step.
  begin_step();
  fill_solid(kPatternPreview, BLUE);
  fill_solid(kColourBox, BLUE);
  end_step();
  EXPECT_EQ(undo_steps(), 1u);
}

// Undo puts back the name and the whole name field from before the step;
// redo, as they were at that undo, here after a Save As of a longer name
// drawn down to the row above the canvas.
TEST(UndoHistory, TheNameGoesBackWithItsWholeFieldBeforeTheStepAndAsAtTheUndo) {
  start_history();
  session.filename = kStartupName;
  const std::vector<std::uint8_t> start = screen_now();
  begin_step();  // as Load does
  session.filename = "xy";
  draw_name_field(kNameFieldBottomAboveLine, session.filename.view());
  end_step();
  session.filename = "qrstuvw";  // as Save As does, no step
  draw_name_field(kNameFieldBottom, session.filename.view());
  const std::vector<std::uint8_t> saved = screen_now();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(undo_step());
    EXPECT_STREQ(session.filename.c_str(), kStartupName);
    EXPECT_EQ(screen_now(), start);
    ASSERT_TRUE(redo_step());
    EXPECT_STREQ(session.filename.c_str(), "qrstuvw");
    EXPECT_EQ(screen_now(), saved);
  }
}

TEST(UndoHistory, ANewStepDropsTheStepsThatCouldBeRedone) {
  start_history();
  const std::vector<std::uint8_t> start = screen_now();
  fill_step({100, 100, 200, 200}, RED);
  fill_step({150, 150, 250, 250}, BLUE);
  ASSERT_TRUE(undo_step());
  EXPECT_EQ(redo_steps(), 1u);
  fill_step({300, 100, 320, 120}, GREEN);
  EXPECT_EQ(redo_steps(), 0u);
  EXPECT_FALSE(redo_step());
  EXPECT_EQ(getpixel(200, 200), RED);
  EXPECT_EQ(getpixel(250, 250), WHITE);
  EXPECT_EQ(getpixel(310, 110), GREEN);
  EXPECT_TRUE(undo_step());
  EXPECT_TRUE(undo_step());
  EXPECT_FALSE(undo_step());
  EXPECT_EQ(screen_now(), start);
}

// Two steps undone, then a new one: neither undone step comes back, by undo
// or by redo.
TEST(UndoHistory, ANewStepDropsEveryStepThatCouldBeRedone) {
  start_history();
  const std::vector<std::uint8_t> start = screen_now();
  fill_step({100, 100, 150, 150}, RED);
  const std::vector<std::uint8_t> first = screen_now();
  fill_step({200, 100, 250, 150}, BLUE);
  fill_step({300, 100, 350, 150}, GREEN);
  ASSERT_TRUE(undo_step());
  ASSERT_TRUE(undo_step());
  fill_step({400, 100, 450, 150}, YELLOW);
  const std::vector<std::uint8_t> fourth = screen_now();
  EXPECT_EQ(undo_steps(), 2u);
  EXPECT_EQ(redo_steps(), 0u);
  ASSERT_TRUE(undo_step());
  EXPECT_EQ(screen_now(), first);
  ASSERT_TRUE(undo_step());
  EXPECT_EQ(screen_now(), start);
  EXPECT_FALSE(undo_step());
  while (redo_step()) {
  }
  EXPECT_EQ(screen_now(), fourth);
}

// A stroke moved by one column inside the rectangle that the move redraws,
// as the translate tool redraws its selection: the pixel the move changes
// at either end falls at each place of the eight-pixel words the history
// compares at once, the last and the first included. Each move is one step,
// undone and redone exactly; so is a single pixel changed anywhere in it.
TEST(UndoHistory, AStrokeMovedByOneColumnIsOneStepUndoneAndRedoneExactly) {
  static constexpr Rect kRedrawn{200, 150, 239, 151};
  const auto check_step = [](const std::vector<Rect>& before, const std::vector<Rect>& after) {
    start_history();
    for (const Rect& r : before) fill_solid(r, BLACK);
    const std::vector<std::uint8_t> undone = screen_now();
    begin_step();
    fill_solid(kRedrawn, WHITE);
    for (const Rect& r : after) fill_solid(r, BLACK);
    end_step();
    const std::vector<std::uint8_t> done = screen_now();
    EXPECT_EQ(undo_steps(), 1u);
    ASSERT_TRUE(undo_step());
    EXPECT_TRUE(screen_now() == undone);
    ASSERT_TRUE(redo_step());
    EXPECT_TRUE(screen_now() == done);
  };
  for (int length = 1; length <= 24; ++length) {
    for (const int shift : {1, -1}) {
      SCOPED_TRACE("a stroke of " + std::to_string(length) + " moved by " + std::to_string(shift));
      // Two rows, the second wider on both sides, so that its scans start
      // where the first row's ended.
      const std::vector<Rect> stroke{{208, 150, 208 + length - 1, 150}, {204, 151, 208 + length + 3, 151}};
      std::vector<Rect> moved;
      for (const Rect& r : stroke) moved.push_back({r.x1 + shift, r.y1, r.x2 + shift, r.y2});
      check_step(stroke, moved);
    }
  }
  for (int x = kRedrawn.x1; x <= kRedrawn.x2; ++x) {
    SCOPED_TRACE("a single pixel at " + std::to_string(x));
    check_step({}, {{x, 151, x, 151}});
  }
}

// What steps of a few shapes count against the budget, worked out by hand
// for a 64-bit machine. A step's record takes 64 bytes: its rectangle (16),
// a flag and two names of 8 bytes (24 with the padding), the pointer to its
// pixels and its count of bytes (16), and 8 for its share of the deque's
// blocks and their map. Its pixels take one heap block: a header of 16 and
// the pixels, rounded up to 16.
TEST(UndoHistory, EachStepCountsItsRecordItsSmallestRectangleAndItsHeapBlock) {
  if (sizeof(void*) != 8) GTEST_SKIP() << "the figures are a 64-bit machine's";
  const struct {
    const char* what;
    std::function<void()> step;
    std::size_t bytes;
  } cases[] = {
      {"one pixel: 1 + 16, rounded up to 32", [] { putpixel(300, 200, RED); }, 64 + 32},
      // A column or a row more would be 20 pixels: 48.
      {"two pixels, the corners of 4 by 4: 16 + 16 = 32",
       [] {
         putpixel(300, 200, RED);
         putpixel(303, 203, RED);
       },
       64 + 32},
      // 17 by 3 would be 51 pixels: 80.
      {"two pixels, the corners of 16 by 3: 48 + 16 = 64",
       [] {
         putpixel(303, 202, RED);
         putpixel(318, 200, RED);
       },
       64 + 64},
      {"a rectangle of 50 by 50 redrawn white but for 4 by 4 in it",
       [] {
         fill_solid({300, 200, 349, 249}, WHITE);
         fill_solid({320, 230, 323, 233}, RED);
       },
       64 + 32},
      // The name field, 159 by 20, before the step and at its undo.
      {"a new name alone: 2 x 3180 + 16 = 6376, rounded up to 6384", [] { session.filename = "pic"; }, 64 + 6384},
      {"the canvas and its frame, 551 by 361: 198911 + 16, rounded up to 198928",
       [] { fill_solid(kCanvas, BLUE); }, 64 + 198928},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_history();
    begin_step();
    c.step();
    end_step();
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_EQ(history_bytes(), c.bytes);
  }

  // Steps of 100 by 100 pixels take 64 + 10016 = 10080 bytes each, and the
  // 40 MiB of the budget hold 4161 of them.
  start_history();
  for (int i = 0; i < 4200; ++i) fill_step({200, 100, 299, 199}, i % 2 == 0 ? RED : BLUE);
  EXPECT_EQ(undo_steps(), 4161u);
  EXPECT_EQ(history_bytes(), 4161u * 10080u);
}

TEST(UndoHistory, NothingChangedIsNoStepAndANewNameAloneIsOne) {
  start_history();
  fill_step({100, 100, 200, 200}, WHITE);  // the canvas is white already
  EXPECT_EQ(undo_steps(), 0u);
  begin_step();
  session.filename = "pic";
  end_step();
  EXPECT_EQ(undo_steps(), 1u);
  ASSERT_TRUE(undo_step());
  EXPECT_STREQ(session.filename.c_str(), "");
}

// Runs the program in-process over `script`.
void run_script(const std::string& script) {
  set_device(*ReplayDevice::from_text(script, "undo-script"));
  run_program();
}

// The flood fill tool, held while the pointer crosses from the white
// outside into a black box: one step for each fill that changed something.
TEST(UndoHistory, AHeldToolThatRunsAgainMakesOneStepPerChange) {
  run_script(
      "mouse 25 115 1\nmouse 25 115 0\nmouse 125 420 1\nmouse 125 420 0\n"  // rectangle, black
      "mouse 200 200 1\nmouse 300 300 1\nmouse 300 300 0\n"
      "mouse 55 115 1\nmouse 55 115 0\nmouse 235 420 1\nmouse 235 420 0\n"  // flood fill, red
      "mouse 100 100 1 5\nmouse 250 250 1 5\nmouse 250 250 0\n");
  EXPECT_EQ(undo_steps(), 3u);  // the rectangle and two fills
  EXPECT_EQ(getpixel(250, 250), RED);
  EXPECT_EQ(getpixel(100, 100), RED);
  ASSERT_TRUE(undo_step());
  EXPECT_EQ(getpixel(250, 250), WHITE);
  EXPECT_EQ(getpixel(100, 100), RED);
}

// The eraser's stroke is one step, whatever reads come in it, until the
// button is released or the pointer, on its way, picks another tool. Here
// it erases corners of a black rectangle from (200, 200) to (300, 300).
TEST(UndoHistory, AnEraserStrokeIsOneStepUntilReleasedOrAnotherToolIsPicked) {
  const std::string rectangle_then_eraser =
      "mouse 25 115 1\nmouse 25 115 0\nmouse 125 420 1\nmouse 125 420 0\n"
      "mouse 200 200 1\nmouse 300 300 1\nmouse 300 300 0\n"
      "mouse 55 205 1\nmouse 55 205 0\n";
  const struct {
    const char* what;
    std::string stroke;
    std::size_t steps;  // the rectangle's included
    int corner_after_undo;  // (200, 200) after one undo
    int pencil_after_undo;  // (400, 300) after one undo
  } cases[] = {
      {"both buttons down halfway", "mouse 195 195 1\nmouse 250 195 3\nmouse 295 295 1\nmouse 295 295 0\n", 2,
       BLACK, WHITE},
      // The palette's pencil cell, then a pencil line on the canvas.
      {"over the tool palette to the pencil and back",
       "mouse 195 195 1\nmouse 25 55 1\nmouse 400 300 1\nmouse 450 300 1\nmouse 450 300 0\n", 3, WHITE, WHITE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_script(rectangle_then_eraser + c.stroke);
    EXPECT_EQ(getpixel(200, 200), WHITE);
    EXPECT_EQ(undo_steps(), c.steps);
    ASSERT_TRUE(undo_step());
    EXPECT_EQ(getpixel(200, 200), c.corner_after_undo);
    EXPECT_EQ(getpixel(400, 300), c.pencil_after_undo);
    EXPECT_EQ(getpixel(300, 300), BLACK);
  }
}

// A replay device that keeps the names the program gives the window's title.
class TitleWatcher : public Device {
 public:
  TitleWatcher(std::unique_ptr<Device> inner, std::vector<std::string>* titles)
      : inner_(std::move(inner)), titles_(titles) {}
  MouseSample read_mouse() override { return inner_->read_mouse(); }
  MouseSample read_mouse_waiting(Request* request) override { return inner_->read_mouse_waiting(request); }
  int read_key() override { return inner_->read_key(); }
  void set_pointer_visible(bool visible) override { inner_->set_pointer_visible(visible); }
  void show_picture_name(std::string_view name) override { titles_->emplace_back(name); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<Device> inner_;
  std::vector<std::string>* titles_;
};

// The title follows undo and redo of New as it follows New.
TEST(UndoHistory, TheTitleFollowsTheNameOnUndoAndRedo) {
  std::vector<std::string> titles;
  set_device(std::make_unique<TitleWatcher>(
      *ReplayDevice::from_text("mouse 200 200 1\nmouse 300 300 1\nmouse 300 300 0\n"
                              "mouse 100 30 1\nmouse 100 30 0\nundo\nredo\nundo\nmouse 300 300 0\n"),
      &titles));
  run_program();
  EXPECT_EQ(titles, (std::vector<std::string>{kNoName, kStartupName, kNoName, kStartupName}));
  EXPECT_STREQ(session.filename.c_str(), kStartupName);
}

TEST(UndoReplay, UndoLinesMustStandAlone) {
  for (const char* text : {"undo 1\n", "mouse 1 1 0\nredo now\n"}) {
    const auto dev = ReplayDevice::from_text(text, "t");
    if (dev) {
      ADD_FAILURE() << "accepted: " << text;
    } else {
      EXPECT_NE(dev.message().find(" takes nothing"), std::string::npos) << dev.message();
    }
  }
  const auto dev = ReplayDevice::from_text("undo  # a comment\nredo\n", "t");
  EXPECT_TRUE(dev) << dev.message();
}

// The main loop's waiting read takes an undo or redo line that comes next;
// any other mouse read drops those before its mouse line.
TEST(UndoReplay, TheWaitingReadTakesUndoLinesAndOtherReadsDropThem) {
  auto dev = *ReplayDevice::from_text("mouse 1 2 0\nundo\nredo\nmouse 3 4 1\nredo\nmouse 5 6 0\nundo\n");
  Request request = Request::kNone;
  EXPECT_EQ(dev->read_mouse_waiting(&request).x, 1);
  EXPECT_EQ(request, Request::kNone);
  dev->read_mouse_waiting(&request);
  EXPECT_EQ(request, Request::kUndo);
  const MouseSample m = dev->read_mouse();
  EXPECT_EQ(m.x, 3);
  EXPECT_EQ(dev->read_mouse_waiting(&request).x, 0);
  EXPECT_EQ(request, Request::kRedo);
  EXPECT_EQ(dev->read_mouse().x, 5);
  EXPECT_THROW(dev->read_mouse(), SessionEnd);  // the last undo is dropped
  EXPECT_EQ(dev->mouse_reads(), 3u);
}

// A recording made over a script with undo and redo (some inside a stroke,
// where they are dropped) holds the ones the main loop took, and replays to
// the same screen.
TEST(UndoReplay, ARecordingWithUndoReplaysToTheSameScreen) {
  const std::string script =
      "mouse 200 100 1\nundo\nmouse 300 200 1\nmouse 300 200 0\n"
      "mouse 100 300 1\nmouse 400 350 1\nmouse 400 350 0\n"
      "undo\nmouse 55 205 1\nmouse 55 205 0\n"  // the eraser
      "undo\nundo\nredo\nmouse 250 150 1\nredo\nmouse 260 160 1\nmouse 260 160 0\n"
      "undo\nredo\nmouse 500 300 0\n";
  const std::string path = test::make_temp_dir() + "/session.txt";
  set_device(*RecordingDevice::open(path, [&] { return *ReplayDevice::from_text(script); }));
  run_program();
  device().close();
  const std::vector<std::uint8_t> recorded_screen = screen_now();

  std::istringstream recording(test::file_text(path));
  std::string requests;
  for (std::string line; std::getline(recording, line);) {
    if (line == "undo" || line == "redo") requests += line + " ";
  }
  EXPECT_EQ(requests, "undo undo undo redo undo redo ");

  set_device(*ReplayDevice::from_file(path));
  run_program();
  EXPECT_EQ(screen_now(), recorded_screen);
}

}  // namespace
}  // namespace paint16
