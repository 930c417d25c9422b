#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "devices/replay_device.h"
#include "shell/screen.h"
#include "support/memory_screen.h"
#include "support/pixels.h"
#include "tools/pencil.h"

namespace paint16 {
namespace {

using test::count_of_colour;

// The start-up layout with the cursor visible, as the main loop calls a tool,
// and the mouse reads of `script` to come.
void start_pencil(const std::string& script) {
  test::start_memory_screen(script);
  screen();
  mouse_show();
}

int red_on_canvas() { return count_of_colour(70, 40, 620, 400, RED); }

// The press pixel is set before the first read, so a click whose release
// lies off the canvas still leaves it.
TEST(Pencil, ClickSetsThePressPixel) {
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      {"released where pressed", "mouse 200 150 0\n"},
      {"released off the canvas", "mouse 30 150 0\n"},
  };
  for (const auto& c : cases) {
    start_pencil(c.script);
    drawpoint(200, 150, RED);
    EXPECT_EQ(getpixel(200, 150), RED) << c.what;
    EXPECT_EQ(red_on_canvas(), 1) << c.what;
    EXPECT_TRUE(mouse_visible()) << c.what;  // hidden for the stroke, shown again
  }
}

// Plays a script and notes, at every mouse read, whether the pointer shows.
class VisibilityAtReads : public Device {
 public:
  explicit VisibilityAtReads(const std::string& script) : inner_(*ReplayDevice::from_text(script)) {}
  MouseSample read_mouse() override {
    shown_at_reads.push_back(shown_);
    return inner_->read_mouse();
  }
  int read_key() override { return inner_->read_key(); }
  void set_pointer_visible(bool visible) override { shown_ = visible; }
  void close() override { inner_->close(); }

  std::vector<bool> shown_at_reads;

 private:
  std::unique_ptr<ReplayDevice> inner_;
  bool shown_ = false;
};

TEST(Pencil, ThePointerIsHiddenForEveryReadOfTheStroke) {
  start_pencil("");
  auto owned = std::make_unique<VisibilityAtReads>("mouse 210 150 1 2\nmouse 220 150 0\n");
  VisibilityAtReads* dev = owned.get();
  set_device(std::move(owned));
  mouse_reset();
  mouse_show();
  drawpoint(200, 150, RED);
  EXPECT_EQ(dev->shown_at_reads, std::vector<bool>(3, false));
  EXPECT_TRUE(mouse_visible());
  EXPECT_EQ(count_of_colour(200, 150, 220, 150, RED), 21);
}

TEST(Pencil, NothingIsDrawnOutsideAndReEntryJoinsTheLastInsidePosition) {
  start_pencil(
      "mouse 150 100 1\n"
      "mouse 30 100 1\n"
      "mouse 30 300 1\n"
      "mouse 150 200 1\n"
      "mouse 150 200 0\n");
  drawpoint(100, 100, RED);
  EXPECT_EQ(count_of_colour(100, 100, 150, 100, RED), 51);
  EXPECT_EQ(count_of_colour(150, 101, 150, 200, RED), 100);  // one straight segment back in
  EXPECT_EQ(red_on_canvas(), 151);
  EXPECT_EQ(count_of_colour(0, 0, 69, 400, RED), 0);  // the tool palette
}

TEST(Pencil, RightButtonEndsTheStrokeAfterItsOwnSegment) {
  start_pencil(
      "mouse 320 300 1\n"
      "mouse 340 300 3\n"
      "mouse 360 300 1\n");
  drawpoint(300, 300, RED);
  EXPECT_EQ(count_of_colour(300, 300, 340, 300, RED), 41);
  EXPECT_EQ(red_on_canvas(), 41);
  const MouseSample next = mouse_read();  // the stroke left this read alone
  EXPECT_EQ(next.x, 360);
  EXPECT_EQ(next.buttons, 1);
}

TEST(Pencil, ReleaseOutsideTheCanvasAddsNoSegment) {
  start_pencil(
      "mouse 320 300 1\n"
      "mouse 320 450 0\n");
  drawpoint(300, 300, RED);
  EXPECT_EQ(red_on_canvas(), 21);
}

TEST(Pencil, StrokeAlongTheFrameRecoloursIt) {
  start_pencil(
      "mouse 300 40 1\n"
      "mouse 300 39 1\n"
      "mouse 620 40 1\n"
      "mouse 620 400 0\n");
  drawpoint(100, 40, RED);
  EXPECT_EQ(count_of_colour(100, 40, 620, 40, RED), 521);
  EXPECT_EQ(count_of_colour(620, 40, 620, 400, RED), 361);
  EXPECT_EQ(getpixel(99, 40), BLACK);
  EXPECT_EQ(getpixel(300, 39), BLUE);  // the menu bar's line stays
  EXPECT_EQ(red_on_canvas(), 521 + 360);
}

TEST(Pencil, WhiteDrawsOverBlackAsAnEraser) {
  start_pencil(
      "mouse 300 200 0\n"
      "mouse 300 200 0\n");
  drawpoint(200, 200, BLACK);
  drawpoint(250, 200, WHITE);
  EXPECT_EQ(count_of_colour(200, 200, 249, 200, BLACK), 50);
  EXPECT_EQ(count_of_colour(250, 200, 300, 200, WHITE), 51);
}

}  // namespace
}  // namespace paint16
