// The window as a desktop program on a virtual X display: it shows the icon
// the install puts in the icon theme, and what stops it before its window
// opens is shown in a dialog too when standard error is not a terminal, as
// when a launcher starts it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/png_io.h"
#include "support/pixels.h"
#include "support/replay_run.h"
#include "support/x_session.h"

namespace paint16 {
namespace {

using namespace std::chrono_literals;

constexpr int kExitX = 580, kExitY = 30;

// The numbers of an xprop line "NAME = 1, 2, 3".
std::vector<std::uint32_t> property_values(const std::string& line) {
  std::vector<std::uint32_t> values;
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return values;
  std::istringstream in(line.substr(equals + 1));
  std::string number;
  while (std::getline(in, number, ',')) values.push_back(static_cast<std::uint32_t>(std::stoul(number)));
  return values;
}

TEST(WindowDesktop, TheWindowShowsTheInstalledIcon) {
  PAINT16_REQUIRE_X_TOOLS("xprop", "xwininfo");
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const std::string dir = test::make_temp_dir();
  test::WindowSession session(display, dir, {});
  test::Capture seen;
  ASSERT_TRUE(session.wait_until([](const test::Capture& c) { return c.width == kScreenWidth; }, &seen))
      << "no window: " << seen.error << "\n" << session.stderr_text();

  // The 64-pixel icon of the icon theme, as the install has it.
  const std::string binary = PAINT16_BINARY;
  const std::string icon_path = binary.substr(0, binary.rfind('/')) + "/generated/icons/paint16-64.png";
  const Result<RgbImage> read = read_png(icon_path);
  ASSERT_TRUE(read) << read.message();
  const RgbImage& icon = *read;
  std::vector<std::uint32_t> expected = {64, 64};
  for (const Rgb& c : icon.pixels) expected.push_back(0xFF000000u | c.r << 16 | c.g << 8 | c.b);

  const std::string shown = test::run_x_tool(
      display, {"xprop", "-id", session.window(), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
  EXPECT_TRUE(property_values(shown) == expected) << "the window's icon: " << shown.substr(0, 200);
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1) << session.stderr_text();
}

// The id of the top-level window titled `title` on the display, once there
// is one; empty after a while. xwininfo, as xdotool cannot read the UTF-8
// WM_NAME of SDL's dialog.
std::string window_titled(const test::VirtualDisplay& display, const std::string& title) {
  for (int i = 0; i < 200; ++i) {
    std::istringstream windows(test::run_x_tool(display, {"xwininfo", "-root", "-children"}));
    for (std::string line; std::getline(windows, line);) {
      const std::size_t named = line.find(" \"" + title + "\": ");
      if (named == std::string::npos) continue;
      std::istringstream id(line);
      std::string window;
      id >> window;
      return window;
    }
    std::this_thread::sleep_for(50ms);
  }
  return "";
}

TEST(WindowDesktop, WhatStopsTheProgramBeforeItsWindowIsShownInADialog) {
  PAINT16_REQUIRE_X_TOOLS("xprop", "xwininfo");
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const std::string dir = test::make_temp_dir();
  ASSERT_EQ(mkdir((dir + "/pics").c_str(), 0755), 0);
  test::write_file(dir + "/pics/artwork1", test::picture_file_bytes(test::random_colours(kPicturePixels, 7)));
  test::write_file(dir + "/pics/shot", test::read_file(std::string(PAINT16_SOURCE_DIR) + "/docs/screenshot.png"));
  test::write_file(dir + "/pics/notes", std::vector<std::uint8_t>{'h', 'i', '\n'});
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string message;  // a part of what standard error says
  };
  const Case cases[] = {
      {{"pics/artwork1"}, {}, "pics/artwork1"},
      {{"pics/shot"}, {}, "pics/shot"},
      {{"pics/notes"}, {}, "pics/notes"},
      // SDL finds no display of its own, but a dialog can still be shown on X.
      {{}, {"SDL_VIDEODRIVER=dummy"}, "no window could be opened"},
  };
  for (const Case& c : cases) {
    test::Spawn program;
    program.argv = {PAINT16_BINARY};
    program.argv.insert(program.argv.end(), c.args.begin(), c.args.end());
    program.env = {"DISPLAY=" + display.name()};
    program.env.insert(program.env.end(), c.env.begin(), c.env.end());
    program.workdir = dir;
    program.stderr_path = dir + "/stderr.txt";
    const pid_t pid = test::spawn(program);
    const std::string dialog = window_titled(display, "paint16");
    EXPECT_FALSE(dialog.empty()) << c.message << ": no dialog";
    // Enter is the dialog's OK.
    if (!dialog.empty()) (void)test::run_x_tool(display, {"xdotool", "key", "--window", dialog, "Return"});
    EXPECT_EQ(test::wait_for_exit(pid, 10s), 2) << c.message;
    const std::string err = test::file_text(program.stderr_path);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace paint16
