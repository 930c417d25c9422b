// The files the user names for output, through the real program: --export,
// --import, --screenshot, `shot`, --timelapse and --record each write
// through a link to its target, refuse a directory with status 2, and leave
// the earlier file until the new one is complete.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/replay_run.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kPicturePixels = 197091;
const Bytes kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const Bytes kOld{'o', 'l', 'd'};

bool is_link(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A directory with a white picture "pic", its PNG "in.png" and a script
// that does nothing but end.
std::string prepared_dir() {
  const std::string dir = test::make_temp_dir();
  test::write_file(dir + "/pic", Bytes(kPicturePixels, 15));
  std::string err;
  EXPECT_EQ(test::run_paint16({"--export", "pic", "in.png"}, dir, &err), 0) << err;
  test::write_file(dir + "/end.replay", {});
  test::write_file(dir + "/shot.replay", Bytes{'s', 'h', 'o', 't', ' ', 'o', 'u', 't', '\n'});
  return dir;
}

struct Writer {
  const char* what;
  std::vector<std::string> args;  // writing to "out"
  Bytes starts_with;              // what the written file starts with
};

std::vector<Writer> writers() {
  return {
      {"--export", {"--export", "pic", "out"}, kPngSignature},
      {"--import", {"--import", "in.png", "out"}, Bytes(16, 15)},
      {"--screenshot", {"--replay", "end.replay", "--screenshot", "out"}, kPngSignature},
      {"shot", {"--replay", "shot.replay"}, kPngSignature},
      {"--timelapse", {"--replay", "end.replay", "--timelapse", "out"}, Bytes{'G', 'I', 'F', '8', '9', 'a'}},
  };
}

Bytes front(const Bytes& bytes, std::size_t n) { return Bytes(bytes.begin(), bytes.begin() + std::min(n, bytes.size())); }

TEST(OutputsE2E, ALinkIsWrittenThroughToItsTarget) {
  for (const Writer& w : writers()) {
    const std::string dir = prepared_dir();
    mkdir((dir + "/elsewhere").c_str(), 0755);
    test::write_file(dir + "/elsewhere/target", kOld);
    ASSERT_EQ(symlink("elsewhere/target", (dir + "/out").c_str()), 0);
    std::string err;
    EXPECT_EQ(test::run_paint16(w.args, dir, &err), 0) << w.what << ": " << err;
    EXPECT_TRUE(is_link(dir + "/out")) << w.what << ": the link was replaced by a file";
    EXPECT_EQ(front(test::read_file(dir + "/elsewhere/target"), w.starts_with.size()), w.starts_with) << w.what;
  }
}

TEST(OutputsE2E, ADirectoryIsRefusedWithStatusTwo) {
  for (const Writer& w : writers()) {
    const std::string dir = prepared_dir();
    ASSERT_EQ(mkdir((dir + "/out").c_str(), 0755), 0);
    std::string err;
    EXPECT_EQ(test::run_paint16(w.args, dir, &err), 2) << w.what;
    EXPECT_NE(err.find("out: it is a directory"), std::string::npos) << w.what << ": " << err;
  }
}

TEST(OutputsE2E, ANameAtTheLengthLimitIsWritten) {
  const std::string name(255, 'n');
  for (Writer w : writers()) {
    const std::string dir = prepared_dir();
    for (std::string& a : w.args) {
      if (a == "out") a = name;
    }
    test::write_file(dir + "/shot.replay", Bytes{'s', 'h', 'o', 't', ' '});
    std::ofstream(dir + "/shot.replay", std::ios::app) << name << '\n';
    std::string err;
    EXPECT_EQ(test::run_paint16(w.args, dir, &err), 0) << w.what << ": " << err;
    EXPECT_EQ(front(test::read_file(dir + "/" + name), w.starts_with.size()), w.starts_with) << w.what;
  }
}

TEST(OutputsE2E, AShotThatCannotBeWrittenEndsTheReplayWithStatusTwo) {
  struct Case {
    const char* what;
    std::string script;
  };
  const Case cases[] = {
      {"the script runs out", "shot no/such/dir/a.png\nmouse 300 200 0\n"},
      {"Exit is chosen", "shot no/such/dir/a.png\nmouse 300 200 0\nmouse 560 30 1   # Exit\n"},
      {"the shot is due at Exit", "mouse 560 30 1   # Exit\nshot no/such/dir/a.png\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = test::make_temp_dir();
    test::write_file(dir + "/s.replay", Bytes(c.script.begin(), c.script.end()));
    std::string err;
    EXPECT_EQ(test::run_paint16({"--replay", "s.replay"}, dir, &err), 2) << c.what;
    EXPECT_NE(err.find("no/such/dir/a.png"), std::string::npos) << c.what << ": " << err;
  }
}

TEST(OutputsE2E, ARecordingLeavesTheEarlierFileWhenNoWindowOpens) {
  const std::string dir = test::make_temp_dir();
  test::write_file(dir + "/notes.txt", kOld);
  // No video driver of that name: the window cannot open.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string err;
  const int status = test::run_paint16({"--record", "notes.txt"}, dir, &err);
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(status, 2) << err;
  EXPECT_EQ(test::read_file(dir + "/notes.txt"), kOld);
  // And a recording that cannot be written still fails before any window.
  EXPECT_EQ(test::run_paint16({"--record", "no/such/dir/notes.txt"}, dir, &err), 2);
  EXPECT_NE(err.find("no/such/dir/notes.txt"), std::string::npos) << err;
}

}  // namespace
}  // namespace paint16
