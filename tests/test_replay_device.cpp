#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "devices/replay_device.h"
#include "platform/output_file.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

// The script is a std::string because one case holds a NUL byte, which would end a plain C string
// early.
struct BadScript {
  std::string text;
  const char* expected;  // the message, after "name:"
};

TEST(ReplayScript, BadLinesNameTheLine) {
  // The limit leaves out the newline: "type " is 5 bytes, so 4091 letters make a line of 4096, the
  // longest taken, and 4092 letters make 4097.
  const std::string longest = "type " + std::string(4091, 'a') + "\n";
  const std::string too_long = "type " + std::string(4092, 'a') + "\n";
  const std::string huge_command = "x" + std::string(4000, 'y') + " 1\n";
  // The length is passed because the second byte is NUL, where the constructor would otherwise
  // stop; the 10 bytes include the newline.
  const std::string odd_bytes("k\0\x01\x7f\xff\\y 1\n", 10);
  const BadScript cases[] = {
      {too_long, "t:1: the line is longer than 4096 bytes"},
      {longest + too_long, "t:2: the line is longer than 4096 bytes"},
      // A message quotes a short printable prefix of what is wrong.
      {huge_command, "t:1: unknown command 'xyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy'... (expected"},
      {odd_bytes, "t:1: unknown command 'k\\x00\\x01\\x7F\\xFF\\x5Cy' (expected"},
      {"mouse 1234567890123456789012345678901234567890 1 1\n",
       "t:1: X must be a whole number from 0 to 639, not '12345678901234567890123456789012'..."},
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
    const auto dev = ReplayDevice::from_text(c.text, "t");
    if (dev) {
      // Some scripts here run to thousands of bytes, so the failure shows only the first 80.
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
    } else {
      // rfind with position 0 can match only at the start, so this is a prefix test and an
      // expected text may leave off the end of a message.
      EXPECT_EQ(dev.message().rfind(c.expected, 0), 0u) << dev.message();
    }
  }
}

TEST(ReplayScript, MouseRunsKeysAndTypeAreReadInOrder) {
  auto dev = *ReplayDevice::from_text(
      "mouse 10 20 1 3  # three reads\n"
      "  # an indented comment\n"
      "mouse 5 6 2\r\n"
      "key 0 72\n"
      "type a #b\n");
  // A COUNT of 3 gives the same sample to three reads in a row.
  for (int i = 0; i < 3; ++i) {
    auto s = dev->read_mouse();
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.buttons, 1);
  }
  auto s = dev->read_mouse();
  EXPECT_EQ(s.x, 5);
  EXPECT_EQ(s.buttons, 2);
  // "key 0 72" gives two codes, one a read. In "type a #b" the blank and the # are typed like
  // letters, because a comment cannot begin inside the text of a type line.
  for (int code : {0, 72, int{'a'}, int{' '}, int{'#'}, int{'b'}}) EXPECT_EQ(dev->read_key(), code);
  EXPECT_THROW(dev->read_mouse(), SessionEnd);
}

// What the main loop's reads give, one letter a read: u undo, r redo, m a
// mouse read; then the reads run out.
std::string reads_while_waiting(ReplayDevice& dev) {
  std::string out;
  try {
    // The loop has no end of its own: SessionEnd from the used-up script leaves it, and out keeps
    // the letters gathered so far.
    for (;;) {
      // Set afresh for each read, so that an undo seen in one pass cannot be counted again in the
      // next.
      Request request = Request::kNone;
      const MouseSample s = dev.read_mouse_waiting(&request);
      if (request == Request::kUndo) out += 'u';
      if (request == Request::kRedo) out += 'r';
      // The scripts given to this helper hold only 0 0 0 samples; a read that brings other values
      // shows as ? and fails the comparison.
      if (request == Request::kNone) out += s.x == 0 && s.y == 0 && s.buttons == 0 ? "m" : "?";
    }
  } catch (const SessionEnd&) {
  }
  return out;
}

// An undo or redo line is a read of its own: it never joins a mouse line
// beside it, whatever that mouse line holds.
TEST(ReplayScript, UndoAndRedoLinesStayApartFromMouseLines) {
  // For "redo" and then "mouse 0 0 0 2" the reads are rmm: one for the redo and two for the count.
  // If the redo were joined to the first sample, one letter would be lost.
  const struct {
    const char* script;
    const char* reads;
  } cases[] = {
      {"undo\nmouse 0 0 0\n", "um"},
      {"redo\nmouse 0 0 0 2\n", "rmm"},
      {"mouse 0 0 0\nundo\nmouse 0 0 0\n", "mum"},
      {"undo\nundo\nredo\n", "uur"},
      {"mouse 0 0 0\nmouse 0 0 0\nredo\n", "mmr"},
  };
  for (const auto& c : cases) {
    auto dev = *ReplayDevice::from_text(c.script);
    EXPECT_EQ(reads_while_waiting(*dev), c.reads) << c.script;
  }
}

TEST(ReplayScript, TypeTakesEverythingAfterOneBlank) {
  // The tab counts as the one blank, so the first line types ab. The second line has two spaces
  // and types a space and c, and the bare type adds no key.
  auto dev = *ReplayDevice::from_text("type\tab\ntype  c\ntype\n");
  for (int code : {int{'a'}, int{'b'}, int{' '}, int{'c'}}) EXPECT_EQ(dev->read_key(), code);
  EXPECT_THROW(dev->read_key(), SessionEnd);
}

TEST(ReplayScript, AFileThatCannotBeReadIsAnErrorAndAnEmptyOneIsNot) {
  const std::string dir = test::make_temp_dir();
  const auto read = ReplayDevice::from_file(dir);
  EXPECT_FALSE(read) << "a directory was taken for a script";
  // No single line is at fault here, so the message has the path without a line number.
  EXPECT_EQ(read.message(), dir + ": cannot read the script");
  const std::string empty = dir + "/empty.txt";
  std::fclose(std::fopen(empty.c_str(), "w"));
  // An empty script gives a device whose queues start out empty, so the first read ends the
  // session.
  auto dev = *ReplayDevice::from_file(empty);
  EXPECT_THROW(dev->read_mouse(), SessionEnd);
}

TEST(ReplayScript, TheLongestLineMayEndInCrLf) {
  // 4096 bytes and CR LF: the CR is no part of the line.
  const std::string longest = "type " + std::string(4091, 'a') + "\r\nkey 7\r\n";
  const std::string path = test::make_temp_dir() + "/crlf.txt";
  test::write_file(path, std::vector<std::uint8_t>(longest.begin(), longest.end()));
  // The same bytes go in from memory and from a file, and both must give the same keys. The 7
  // after the long line shows that the next line starts where it should.
  std::unique_ptr<ReplayDevice> devices[] = {*ReplayDevice::from_text(longest, "t"), *ReplayDevice::from_file(path)};
  for (const auto& dev : devices) {
    for (int i = 0; i < 4091; ++i) ASSERT_EQ(dev->read_key(), 'a') << i;
    EXPECT_EQ(dev->read_key(), 7);
  }
}

TEST(ReplayScript, AFileIsTakenLineByLineAcrossItsReads) {
  // Lines of every length up to the longest, so that many fall across the
  // reads of the file.
  const std::string path = test::make_temp_dir() + "/long.txt";
  std::string text;
  std::vector<int> keys;
  for (int i = 0; i < 3000; ++i) {
    text += "mouse " + std::to_string(i % 640) + " " + std::to_string(i % 480) + " " + std::to_string(i % 4) + "\n";
    // 37 and 4092 have no common factor, so the 3000 lines get 3000 different lengths from 0 to
    // 4091; at i = 111 the length is 4107 % 4092 = 15.
    const std::string typed(static_cast<std::size_t>(i * 37 % 4092), static_cast<char>('a' + i % 26));
    text += "type " + typed + (i % 2 ? "\r\n" : "\n");
    keys.insert(keys.end(), typed.size(), 'a' + i % 26);
  }
  text += "key 7";  // the last line has no newline
  keys.push_back(7);
  {
    // The inner scope closes the file, and so flushes it, before from_file opens it below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), out.get()), text.size());
  }
  auto dev = *ReplayDevice::from_file(path);
  // Mouse and type lines alternate in the script, yet all mouse samples are read before the first
  // key: reading one queue does not use up the other.
  for (int i = 0; i < 3000; ++i) {
    const MouseSample m = dev->read_mouse();
    ASSERT_EQ(m.x, i % 640);
    ASSERT_EQ(m.y, i % 480);
    ASSERT_EQ(m.buttons, i % 4);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(dev->read_key(), keys[i]) << i;
  EXPECT_THROW(dev->read_key(), SessionEnd);
}

TEST(ReplayScript, RunningOutOfEitherQueueEndsWithStatusZero) {
  auto dev = *ReplayDevice::from_text("key 13\n");
  EXPECT_EQ(dev->read_key(), 13);
  // The status inside the exception is wanted, which EXPECT_THROW does not hand over; FAIL catches
  // a read that returns.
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
  // The shot becomes due after two mouse reads but is written by the third read, here the key. The
  // pixel set between them must therefore be in the picture.
  auto dev = *ReplayDevice::from_text("mouse 1 1 0 2\nshot " + shot + "\nkey 13\n");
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
  // Four of the five mouse reads are still to come when close is called, and the shot is written
  // all the same. The third argument names one more picture that close writes.
  auto dev = *ReplayDevice::from_text("mouse 1 1 1 5\nshot " + dir + "/late.png\n", "t", dir + "/final.png");
  dev->read_mouse();
  dev->close();
  EXPECT_EQ(access((dir + "/late.png").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir + "/final.png").c_str(), F_OK), 0);
}

// The shot lines of a long script are kept as runs, and the PNG of an
// unchanged screen is written again without a new encoding: neither may
// give a file the wrong screen or drop a shot.
TEST(ReplayScript, EachShotShowsTheScreenOfItsTimeWhateverShotsCameBefore) {
  const std::string dir = test::make_temp_dir();
  const std::string a = dir + "/a.png", b = dir + "/b.png", c = dir + "/c.png";
  int gd = 0, gm = 0;
  initgraph(&gd, &gm, "");
  // The first read writes a twice with pixel (3, 4) still 0, the second writes b with 14, and the
  // key read writes a again and then c, both with 2. An old encoding used once too often would
  // show the earlier colour.
  auto dev = *ReplayDevice::from_text("shot " + a + "\nshot " + a + "\nmouse 1 1 0\nshot " + b +
                                      "\nmouse 1 1 0\nshot " + a + "\nshot " + c + "\nkey 13\n");
  dev->read_mouse();
  EXPECT_EQ(test::read_screen_png(a).at(3, 4), 0);
  putpixel(3, 4, 14);
  dev->read_mouse();
  putpixel(3, 4, 2);
  EXPECT_EQ(dev->read_key(), 13);
  EXPECT_EQ(test::read_screen_png(b).at(3, 4), 14);
  EXPECT_EQ(test::read_screen_png(a).at(3, 4), 2);
  EXPECT_EQ(test::read_screen_png(c).at(3, 4), 2);
}

TEST(ReplayScript, EqualShotLinesInARowEachWriteThePicture) {
  const std::string dir = test::make_temp_dir();
  const std::string out = dir + "/stdout.bin";
  int gd = 0, gm = 0;
  initgraph(&gd, &gm, "");
  std::fflush(stdout);
  const int saved = dup(1);
  const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, 1);
  close(file);
  (*ReplayDevice::from_text("shot -\nshot -\nshot -\n"))->close();
  dup2(saved, 1);
  close(saved);
  const std::vector<std::uint8_t> bytes = test::read_file(out);
  const std::string text(bytes.begin(), bytes.end());
  std::size_t pngs = 0;
  for (std::size_t at = 0; (at = text.find("\x89PNG", at)) != std::string::npos; ++at) ++pngs;
  EXPECT_EQ(pngs, 3u);
}

#ifdef PAINT16_TEST_HOOKS
std::vector<std::string> shots_written;
void note_shot_written(const std::string& path) { shots_written.push_back(path.substr(path.rfind('/') + 1)); }

TEST(ReplayScript, AShotOfTheSameScreenToTheFileItWroteLastIsNotWrittenAgain) {
  // Written again only where the name, the screen or the file changed.
  const std::string dir = test::make_temp_dir();
  int gd = 0, gm = 0;
  initgraph(&gd, &gm, "");
  const std::string a = "shot " + dir + "/a.png\n", b = "shot " + dir + "/b.png\n";
  auto dev = *ReplayDevice::from_text(a + a + a + b + a + "mouse 1 1 0\n" + a + "key 13\n" + a + "key 13\n" + a +
                                      "key 13\n");
  shots_written.clear();
  g_output_file_resolved = note_shot_written;
  dev->read_mouse();
  EXPECT_EQ(shots_written, (std::vector<std::string>{"a.png", "b.png", "a.png"}));
  putpixel(3, 4, 2);
  dev->read_key();
  EXPECT_EQ(shots_written.size(), 4u) << "the screen changed";
  test::write_file(dir + "/a.png", {1});
  dev->read_key();
  EXPECT_EQ(shots_written.size(), 5u) << "the file changed";
  dev->read_key();
  g_output_file_resolved = nullptr;
  EXPECT_EQ(shots_written.size(), 5u);
  EXPECT_EQ(test::read_screen_png(dir + "/a.png").at(3, 4), 2);
}
#endif

TEST(ReplayScript, MoreShotsThanTheLimitAreRefusedWithAMessage) {
  std::string script;
  // The loop runs to kMaxShots inclusive, one line more than allowed. The names alternate so that
  // no two neighbouring lines are equal and could be kept as one run.
  for (std::size_t i = 0; i <= kMaxShots; ++i) script += i % 2 == 0 ? "shot a\n" : "shot b\n";
  const auto dev = ReplayDevice::from_text(script, "s");
  ASSERT_FALSE(dev) << "accepted";
  EXPECT_EQ(dev.message(), "s:" + std::to_string(kMaxShots + 1) + ": more than " + std::to_string(kMaxShots) + " shots");
}

}  // namespace
}  // namespace paint16
