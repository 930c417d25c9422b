// The directories tests make are gone when the test program ends, so test
// runs leave nothing in the temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/replay_run.h"

namespace paint16 {
namespace {

using test::exists;

TEST(TempDir, IsRemovedWhenTheProgramEndsAndOnlyByTheProgramThatMadeIt) {
  const std::string mine = test::make_temp_dir();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A program that makes a directory, fills it, takes its permissions
    // away and ends as any program does.
    const std::string dir = test::make_temp_dir();
    mkdir((dir + "/locked").c_str(), 0755);
    std::ofstream(dir + "/locked/file") << "x";
    chmod((dir + "/locked").c_str(), 0);
    const bool written = write(fds[1], dir.data(), dir.size()) == static_cast<ssize_t>(dir.size());
    std::exit(written ? 0 : 1);
  }
  close(fds[1]);
  char buf[4096];
  const ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(n, 0);
  EXPECT_FALSE(exists(std::string(buf, static_cast<std::size_t>(n)))) << "left behind";
  EXPECT_TRUE(exists(mine)) << "removed by a child that did not make it";
}

}  // namespace
}  // namespace paint16
