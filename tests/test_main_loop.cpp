#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/session.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "devices/replay_device.h"
#include "shell/main_loop.h"
#include "shell/options.h"
#include "shell/screen.h"
#include "support/memory_screen.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

// Runs the whole program in-process over `script`; the exit status.
int run(const std::string& script) {
  set_device(*ReplayDevice::from_text(script, "loop-script"));
  return run_program();
}

TEST(MainLoop, StartsFromTheSameStateWhateverTheSessionBeforeLeft) {
  set_device(*ReplayDevice::from_text(""));
  session.option = 7;
  session.prevopt = 3;
  session.color = MAGENTA;
  session.pattern = true;
  session.style = HATCH_FILL;
  session.filename = "OLD";
  mouse_reset();
  mouse_hide();  // the session before ended in the middle of a tool

  EXPECT_EQ(run_program(), 0);
  EXPECT_EQ(session.option, 1);
  EXPECT_EQ(session.prevopt, 0);
  EXPECT_EQ(session.color, BLACK);
  EXPECT_FALSE(session.pattern);
  EXPECT_EQ(session.style, kNoFillStyle);
  EXPECT_STREQ(session.filename.c_str(), "NONAME");
  EXPECT_TRUE(mouse_visible());
  EXPECT_EQ(getcolor(), BLACK);
  EXPECT_EQ(fill_colour_at(0, 0), WHITE);
}

TEST(MainLoop, OnlyTheLeftButtonAloneIsAPress) {
  run("mouse 145 420 1   # blue\n"
      "mouse 145 420 0\n"
      "mouse 235 420 3   # red, with both buttons\n"
      "mouse 175 420 2   # green, with the right one\n"
      "mouse 200 200 3 4 # on the canvas\n");
  EXPECT_EQ(session.color, BLUE);
  EXPECT_EQ(getpixel(200, 200), WHITE);
}

constexpr char kSplitCanvas[] =
    "mouse 300 41 1\n"
    "mouse 300 399 1\n"
    "mouse 300 399 0\n";

TEST(MainLoop, AToolCellPressDrawsNothingAndAHeldButtonRunsTheToolAgain) {
  run(kSplitCanvas);
  const Framebuffer split = framebuffer();
  run(std::string(kSplitCanvas) +
      "mouse 55 115 1 3  # flood fill, held\n"
      "mouse 55 115 0\n");
  EXPECT_EQ(session.option, 6);
  EXPECT_TRUE(framebuffer() == split);

  // Flood fill does not wait for the release: the button still held at the
  // next read of the loop fills again where the pointer is then.
  run(std::string(kSplitCanvas) +
      "mouse 55 115 1\n"
      "mouse 55 115 0\n"
      "mouse 235 420 1   # red\n"
      "mouse 235 420 0\n"
      "mouse 200 200 1\n"
      "mouse 400 200 1\n"
      "mouse 400 200 0\n");
  EXPECT_EQ(getpixel(200, 200), RED);
  EXPECT_EQ(getpixel(400, 200), RED);
  EXPECT_EQ(getpixel(300, 200), BLACK);
}

// With the circle current, each menu command leaves as the current option
// the circle again, or what it chooses itself, whether it did its work or not.
TEST(MainLoop, AMenuCommandLeavesTheOptionBeforeItOrTheOneItChooses) {
  const std::string circle = "mouse 40 71 1\nmouse 40 71 0\n";
  const auto press = [](int x) {
    return "mouse " + std::to_string(x) + " 30 1\nmouse " + std::to_string(x) + " 30 0\n";
  };
  const std::string save_as = press(260), load = press(140);
  const struct {
    const char* what;
    std::string script;
    int option;
  } cases[] = {
      {"Save As of a new name", save_as + "type pic\nkey 13\n", kCircle},
      {"Save As refused a bad name", save_as + "type .\nkey 13\nkey 13\n", kCircle},
      {"Save As of an empty name", save_as + "key 13\nkey 13\n", kCircle},
      {"Load of a picture", load + "type pic\nkey 13\n", kCircle},
      {"Load of no picture", load + "type none\nkey 13\nkey 13\n", kCircle},
      {"Save of a loaded picture", load + "type pic\nkey 13\n" + circle + press(200), kCircle},
      {"New", press(80), kPencil},
      {"Clear", press(340), kClear},
  };
  const std::string dir = test::make_temp_dir();
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run(circle + c.script);
    EXPECT_EQ(session.option, c.option);
  }
  ASSERT_EQ(::chdir(here), 0);
}

TEST(Dispatch, CodesWithoutARoutineDoNothing) {
  for (int code : {13, 17, 21, 31, 100, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(code);
    test::start_memory_screen();  // any read of the mouse or a key ends the session
    screen();
    mouse_show();
    session.option = code;
    const Framebuffer before = framebuffer();
    EXPECT_NO_THROW(dispatch(code, 300, 200));
    EXPECT_TRUE(framebuffer() == before);
    EXPECT_EQ(session.option, code);
    EXPECT_TRUE(mouse_visible());
  }
}

}  // namespace
}  // namespace paint16
