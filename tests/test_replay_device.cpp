#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/graphics.h"
#include "platform/replay_device.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

struct BadScript {
  const char* text;
  const char* expected;  // the message, after "name:"
};

TEST(ReplayScript, BadLinesNameTheLine) {
  const BadScript cases[] = {
      {"mouse 1 2 1\nwiggle 3\n", "t:2: unknown command 'wiggle'"},
      {"mouse 1 2\n", "t:1: mouse takes X Y BUTTONS [COUNT]"},
      {"mouse 1 2 1 3 4\n", "t:1: mouse takes X Y BUTTONS [COUNT]"},
      {"mouse 640 2 1\n", "t:1: X must be a whole number from 0 to 639, not '640'"},
      {"mouse 1 480 1\n", "t:1: Y must be a whole number from 0 to 479"},
      {"mouse 1 2 4\n", "t:1: BUTTONS must be a whole number from 0 to 3"},
      {"mouse 1 2 1 0\n", "t:1: COUNT must be a whole number from 1 to"},
      {"mouse 1x 2 1\n", "t:1: X must be a whole number"},
      {"mouse -1 2 1\n", "t:1: X must be a whole number"},
      {"# c\n\nkey\n", "t:3: key takes at least one CODE"},
      {"key 65 256\n", "t:1: CODE must be a whole number from 0 to 255"},
      {"shot\n", "t:1: shot takes a FILE"},
      {"typed abc\n", "t:1: unknown command 'typed'"},
  };
  for (const auto& c : cases) {
    try {
      ReplayDevice::from_text(c.text, "t");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
    }
  }
}

TEST(ReplayScript, MouseRunsKeysAndTypeAreReadInOrder) {
  auto dev = ReplayDevice::from_text(
      "mouse 10 20 1 3  # three reads\n"
      "  # an indented comment\n"
      "mouse 5 6 2\r\n"
      "key 0 72\n"
      "type a #b\n");
  for (int i = 0; i < 3; ++i) {
    auto s = dev->read_mouse();
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.buttons, 1);
  }
  auto s = dev->read_mouse();
  EXPECT_EQ(s.x, 5);
  EXPECT_EQ(s.buttons, 2);
  for (int code : {0, 72, int{'a'}, int{' '}, int{'#'}, int{'b'}}) EXPECT_EQ(dev->read_key(), code);
  EXPECT_THROW(dev->read_mouse(), SessionEnd);
}

TEST(ReplayScript, TypeTakesEverythingAfterOneBlank) {
  auto dev = ReplayDevice::from_text("type\tab\ntype  c\ntype\n");
  for (int code : {int{'a'}, int{'b'}, int{' '}, int{'c'}}) EXPECT_EQ(dev->read_key(), code);
  EXPECT_THROW(dev->read_key(), SessionEnd);
}

TEST(ReplayScript, AFileThatCannotBeReadIsAnErrorAndAnEmptyOneIsNot) {
  const std::string dir = test::make_temp_dir();
  try {
    ReplayDevice::from_file(dir);
    ADD_FAILURE() << "a directory was taken for a script";
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()), dir + ": cannot read the script");
  }
  const std::string empty = dir + "/empty.txt";
  std::fclose(std::fopen(empty.c_str(), "w"));
  auto dev = ReplayDevice::from_file(empty);
  EXPECT_THROW(dev->read_mouse(), SessionEnd);
}

TEST(ReplayScript, RunningOutOfEitherQueueEndsWithStatusZero) {
  auto dev = ReplayDevice::from_text("key 13\n");
  EXPECT_EQ(dev->read_key(), 13);
  try {
    dev->read_key();
    FAIL();
  } catch (const SessionEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
}

TEST(ReplayScript, ShotIsWrittenAtTheFirstReadAfterTheLinesAboveIt) {
  const std::string dir = test::make_temp_dir();
  const std::string shot = dir + "/a.png";
  int gd = 0, gm = 0;
  initgraph(&gd, &gm, "");
  auto dev = ReplayDevice::from_text("mouse 1 1 0 2\nshot " + shot + "\nkey 13\n");
  dev->read_mouse();
  dev->read_mouse();
  EXPECT_NE(access(shot.c_str(), F_OK), 0) << "due, but written only at the next read";
  putpixel(3, 4, 14);
  EXPECT_EQ(dev->read_key(), 13);
  ASSERT_EQ(access(shot.c_str(), F_OK), 0);
  test::Screen s = test::read_screen_png(shot);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.at(3, 4), 14);
  EXPECT_EQ(s.at(0, 0), 0);
}

TEST(ReplayScript, CloseWritesShotsThatAreNotDueYet) {
  const std::string dir = test::make_temp_dir();
  auto dev = ReplayDevice::from_text("mouse 1 1 1 5\nshot " + dir + "/late.png\n", "t", dir + "/final.png");
  dev->read_mouse();
  dev->close();
  EXPECT_EQ(access((dir + "/late.png").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir + "/final.png").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace paint16
