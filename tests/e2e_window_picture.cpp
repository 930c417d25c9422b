// paint16 PICTURE in the real window on a virtual X display: the window
// opens on the picture with its name in the title, and the recording stays
// where paint16 was started though the program works in the picture's
// directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/replay_run.h"
#include "support/x_session.h"

namespace paint16 {
namespace {

using test::exists;

constexpr int kSaveX = 220, kSaveY = 30;
constexpr int kExitX = 580, kExitY = 30;

TEST(WindowPicture, OpensOnThePictureWithItsNameAndRecordsWherePaint16Started) {
  PAINT16_REQUIRE_X_TOOLS();
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

  // The README's drawing, saved by a replay as pics/house.
  const std::string dir = test::make_temp_dir();
  ASSERT_EQ(mkdir((dir + "/pics").c_str(), 0755), 0);
  const std::string drawing = test::file_text(std::string(PAINT16_SOURCE_DIR) + "/docs/screenshot.replay");
  const test::ReplayResult saved =
      test::run_replay(drawing + test::mouse_line(kSaveX, kSaveY, 1) + test::mouse_line(kSaveX, kSaveY, 0), dir + "/pics");
  ASSERT_EQ(saved.status, 0) << saved.stderr_text;
  ASSERT_EQ(std::rename((dir + "/pics/NONAME").c_str(), (dir + "/pics/house").c_str()), 0);
  const test::ReplayResult opened = test::run_replay("", dir, {"pics/house"});
  ASSERT_EQ(opened.status, 0) << opened.stderr_text;

  test::WindowSession session(display, dir, {"--record", "session.txt", "pics/house"});
  test::Capture seen;
  ASSERT_TRUE(session.wait_for_pixels(opened.screen.pixels, &seen))
      << "the window never showed the picture: " << seen.error << "\n" << session.stderr_text();
  EXPECT_EQ(test::title_once(display, session, "house - paint16"), "house - paint16");
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1) << session.stderr_text();

  EXPECT_FALSE(exists(dir + "/pics/session.txt"));
  ASSERT_TRUE(exists(dir + "/session.txt"));
  // The recording, replayed with the same picture, ends on the same screen.
  const test::ReplayResult replayed = test::run_replay(test::file_text(dir + "/session.txt"), dir, {"pics/house"});
  EXPECT_EQ(replayed.status, 1) << replayed.stderr_text;
  EXPECT_TRUE(replayed.screen.pixels == opened.screen.pixels);
}

TEST(WindowPicture, AUtf8FileNameIsTheTitleAsTyped) {
  PAINT16_REQUIRE_X_TOOLS();
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const std::string dir = test::make_temp_dir();
  const std::vector<std::uint8_t> picture = test::random_colours(197091, 24);
  test::write_file(dir + "/h\xc3\xa4us", test::picture_file_bytes(picture));  // häus
  test::WindowSession session(display, dir, {"h\xc3\xa4us"});
  test::Capture seen;
  ASSERT_TRUE(session.wait_for_pixels(test::run_replay("", dir, {"h\xc3\xa4us"}).screen.pixels, &seen))
      << "the window never showed the picture: " << seen.error << "\n" << session.stderr_text();
  EXPECT_EQ(test::title_once(display, session, "h\xc3\xa4us - paint16"), "h\xc3\xa4us - paint16");
  EXPECT_TRUE(session.click(kExitX, kExitY));
  EXPECT_EQ(session.wait_for_exit(), 1) << session.stderr_text();
}

}  // namespace
}  // namespace paint16
