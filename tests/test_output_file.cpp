// Writing an output file: replaced beside a regular file, written through a
// link, written straight into a pipe, terminal or standard output, refused
// for a directory; a failure leaves the earlier file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/output_file.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::entries;
using test::write_file;
const Bytes kNew{1, 2, 3, 4};

mode_t kind_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Everything that arrives on `fd` until it is closed, read on a thread so
// that a writer to a pipe never blocks.
class Drain {
 public:
  explicit Drain(int fd) : thread_([this, fd] {
      std::uint8_t buf[4096];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes_.insert(bytes_.end(), buf, buf + n);
      ::close(fd);
    }) {}
  Bytes take() {
    thread_.join();
    return bytes_;
  }

 private:
  Bytes bytes_;
  std::thread thread_;
};

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::make_temp_dir() + "/"; }
  std::string dir_;
};

TEST_F(OutputFileTest, RegularFilesAndLinksAreReplacedAtTheEndOfTheLinks) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> setup;
    const char* path;        // what is written to
    const char* written;     // where the bytes must land
    const char* link;        // a link that must still be one, or null
  };
  const std::string long_name(255, 'n');
  const Case cases[] = {
      {"a new file", [](const std::string&) {}, "new", "new", nullptr},
      {"a regular file", [](const std::string& d) { write_file(d + "old", {9, 9}); }, "old", "old", nullptr},
      {"a link to a file", [](const std::string& d) { write_file(d + "target", {9}); symlink("target", (d + "link").c_str()); },
       "link", "target", "link"},
      {"a link into another directory",
       [](const std::string& d) { mkdir((d + "sub").c_str(), 0755); write_file(d + "sub/t", {9}); symlink("sub/t", (d + "ln").c_str()); },
       "ln", "sub/t", "ln"},
      {"a link to a link", [](const std::string& d) {
         write_file(d + "end", {9});
         symlink("end", (d + "mid").c_str());
         symlink((d + "mid").c_str(), (d + "first").c_str());
       }, "first", "end", "mid"},
      {"a link to a name that does not exist yet",
       [](const std::string& d) { symlink("made", (d + "dangling").c_str()); }, "dangling", "made", "dangling"},
      {"a name at the length limit", [](const std::string&) {}, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const std::string dir = test::make_temp_dir() + "/";
    c.setup(dir);
    const std::string path = dir + (c.path ? c.path : long_name);
    const std::string written = dir + (c.written ? c.written : long_name);
    std::string error;
    EXPECT_TRUE(write_output_file(path, kNew, /*sync=*/true, &error)) << c.what << ": " << error;
    EXPECT_EQ(test::read_file(written), kNew) << c.what;
    EXPECT_EQ(kind_of(written), S_IFREG) << c.what;
    if (c.link) {
      EXPECT_EQ(kind_of(dir + c.link), S_IFLNK) << c.what << ": the link was replaced";
    }
    for (const std::string& name : entries(dir)) EXPECT_NE(name.rfind(".p16-", 0), 0u) << c.what << ": left " << name;
  }
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissions) {
  write_file(dir_ + "pic", {5});
  ASSERT_EQ(chmod((dir_ + "pic").c_str(), 0604), 0);
  std::string error;
  ASSERT_TRUE(write_output_file(dir_ + "pic", kNew, false, &error)) << error;
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "pic").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
}

TEST_F(OutputFileTest, PipesTerminalsAndStandardOutputAreWrittenDirectly) {
  // A FIFO, with a reader.
  const std::string fifo = dir_ + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    std::string error;
    std::thread writer([&] { EXPECT_TRUE(write_output_file(fifo, kNew, true, &error)) << error; });
    const int rd = ::open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(rd, 0);
    Drain drain(rd);
    writer.join();
    EXPECT_EQ(drain.take(), kNew);
    EXPECT_EQ(kind_of(fifo), S_IFIFO);
  }
  // A terminal: the slave side of a pseudo-terminal, read on the master.
  {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    // Raw, so the bytes arrive as written.
    const int keep = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(keep, 0);
    termios raw {};
    tcgetattr(keep, &raw);
    cfmakeraw(&raw);
    tcsetattr(keep, TCSANOW, &raw);
    std::string error;
    EXPECT_TRUE(write_output_file(slave, kNew, true, &error)) << error;
    Bytes got(kNew.size());
    std::size_t done = 0;
    while (done < got.size()) {
      const ssize_t n = ::read(master, got.data() + done, got.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(got, kNew);
    EXPECT_EQ(kind_of(slave), S_IFCHR);
    ::close(keep);
    ::close(master);
  }
  // "-": standard output, here a pipe.
  {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    Drain drain(fds[0]);
    std::string error;
    const bool ok = write_output_file("-", kNew, true, &error);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(drain.take(), kNew);
  }
}

TEST_F(OutputFileTest, ADirectoryIsRefusedWithAReason) {
  ASSERT_EQ(mkdir((dir_ + "dir").c_str(), 0755), 0);
  symlink("dir", (dir_ + "to-dir").c_str());
  for (const std::string name : {"dir", "to-dir", "dir/"}) {
    std::string error;
    EXPECT_FALSE(write_output_file(dir_ + name, kNew, false, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(kind_of(dir_ + "dir"), S_IFDIR);
    EXPECT_EQ(entries(dir_ + "dir"), std::vector<std::string>{}) << name;
  }
}

TEST_F(OutputFileTest, AFailedWriteLeavesTheEarlierFileAndNoTemporary) {
  write_file(dir_ + "pic", {5, 5});
  symlink("pic", (dir_ + "link").c_str());
  // A full disk: the file size limit stops the write half way.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  std::string error_direct, error_link;
  const bool direct = write_output_file(dir_ + "pic", Bytes(5000, 3), true, &error_direct);
  const bool linked = write_output_file(dir_ + "link", Bytes(5000, 3), true, &error_link);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(direct);
  EXPECT_FALSE(linked);
  EXPECT_NE(error_direct.find("cannot write"), std::string::npos) << error_direct;
  EXPECT_EQ(test::read_file(dir_ + "pic"), (Bytes{5, 5}));
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"link", "pic"}));
}

TEST_F(OutputFileTest, NothingReplacesTheEarlierFileBeforeTheCommit) {
  write_file(dir_ + "notes", {5, 5});
  {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(dir_ + "notes", &error)) << error;
    EXPECT_TRUE(out.write(kNew));
    EXPECT_EQ(test::read_file(dir_ + "notes"), (Bytes{5, 5})) << "replaced before the commit";
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"notes"}) << "the new file has no name until complete";
  }
  EXPECT_EQ(test::read_file(dir_ + "notes"), (Bytes{5, 5})) << "no commit, no change";
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"notes"});
}

}  // namespace
}  // namespace paint16
