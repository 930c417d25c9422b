// Input without end or far too large, through the real program: it is
// refused with a message and status 2 at a documented bound, never read
// whole into memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/replay_run.h"

namespace paint16 {
namespace {

TEST(InputBoundsE2E, AScriptWithoutEndIsRefusedAtItsBounds) {
  // A line without end.
  std::string err;
  const std::string dir = test::make_temp_dir();
  EXPECT_EQ(test::run_paint16({"--replay", "/dev/zero", "--screenshot", "out.png"}, dir, &err), 2);
  EXPECT_EQ(err, "/dev/zero:1: the line is longer than 4096 bytes\n");

  // A stream of good lines without end, through a pipe.
  const std::string fifo = dir + "/stream";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto old_handler = signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    std::string lines;
    while (lines.size() < (1 << 16)) lines += "# a comment line that says nothing at all, again and again\n";
    while (write(fd, lines.data(), lines.size()) > 0) {
    }
    close(fd);
  });
  EXPECT_EQ(test::run_paint16({"--replay", "stream", "--screenshot", "out.png"}, dir, &err), 2);
  writer.join();
  signal(SIGPIPE, old_handler);
  EXPECT_EQ(err, "stream: the script is larger than 256 MiB\n");
  EXPECT_NE(access((dir + "/out.png").c_str(), F_OK), 0) << "nothing may run";
}

}  // namespace
}  // namespace paint16
