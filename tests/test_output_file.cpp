// Writing an output file: replaced beside a regular file, written through a
// link, written straight into a pipe, terminal or standard output, refused
// for a directory; a failure leaves the earlier file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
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
// Four bytes, where the earlier contents the tests put down are one or two bytes of other values,
// so a file left as it was cannot compare equal.
const Bytes kNew{1, 2, 3, 4};

// A symbolic link at `path` to `target`; a link that cannot be made fails the test.
void link_to(const std::string& target, const std::string& path) {
  // A fatal assertion returns from the function it stands in, so a failure here marks the test as
  // failed while the caller carries on after link_to().
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

// lstat() looks at the name itself, so a symbolic link comes back as S_IFLNK and not as the kind
// of its target. A missing path gives 0, which equals none of the S_IF constants compared with.
mode_t kind_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Everything that arrives on `fd` until it is closed, read on a thread so
// that a writer to a pipe never blocks.
class Drain {
 public:
  // The thread takes over `fd` and closes it. The loop ends on an error or at end of file, and for
  // a pipe that comes once the last write end is closed, so a write end left open would hang
  // take().
  explicit Drain(int fd) : thread_([this, fd] {
      std::uint8_t buf[4096];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes_.insert(bytes_.end(), buf, buf + n);
      ::close(fd);
    }) {}
  Bytes take() {
    // The join makes it sound to read bytes_ without a lock. Call take() once before the object
    // goes: joining twice throws, and destroying a thread that was not joined ends the program.
    thread_.join();
    return bytes_;
  }

 private:
  // Declared before thread_ because members are built in this order: the thread starts inserting
  // as soon as it is constructed, and bytes_ must exist by then.
  Bytes bytes_;
  std::thread thread_;
};

class OutputFileTest : public ::testing::Test {
 protected:
  // The slash at the end lets the tests append a bare file name to dir_.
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
      {"a link to a file", [](const std::string& d) { write_file(d + "target", {9}); link_to("target", d + "link"); },
       "link", "target", "link"},
      {"a link into another directory",
       [](const std::string& d) { mkdir((d + "sub").c_str(), 0755); write_file(d + "sub/t", {9}); link_to("sub/t", d + "ln"); },
       "ln", "sub/t", "ln"},
      {"a link to a link", [](const std::string& d) {
         write_file(d + "end", {9});
         link_to("end", d + "mid");
         link_to(d + "mid", d + "first");
       }, "first", "end", "mid"},
      {"a link to a name that does not exist yet",
       [](const std::string& d) { link_to("made", d + "dangling"); }, "dangling", "made", "dangling"},
      {"a link to a link to a name in another directory that does not exist yet",
       [](const std::string& d) {
         mkdir((d + "sub").c_str(), 0755);
         link_to("sub/mid", d + "first");
         link_to("../made", d + "sub/mid");
       }, "first", "made", "sub/mid"},
      {"a name at the length limit", [](const std::string&) {}, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const std::string dir = test::make_temp_dir() + "/";
    c.setup(dir);
    const std::string path = dir + (c.path ? c.path : long_name);
    const std::string written = dir + (c.written ? c.written : long_name);
    Status error;
    EXPECT_TRUE((error = write_output_file(path, kNew, /*sync=*/true)).ok()) << c.what << ": " << error.message();
    EXPECT_EQ(test::read_file(written), kNew) << c.what;
    EXPECT_EQ(kind_of(written), S_IFREG) << c.what;
    if (c.link) {
      EXPECT_EQ(kind_of(dir + c.link), S_IFLNK) << c.what << ": the link was replaced";
    }
    for (const std::string& name : entries(dir)) EXPECT_NE(name.rfind(".p16-", 0), 0u) << c.what << ": left " << name;
  }
}

// 0604 is a mode that no usual default gives. Created under umask 077 it would come out as 0600,
// so keeping it takes a mode set after creation; under umask 0 a default such as 0666 would show
// up instead.
TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissions) {
  // Under a umask that takes bits from the new file, and under one that does not.
  for (const mode_t mask : {mode_t{077}, mode_t{0}}) {
    const mode_t before = ::umask(mask);
    write_file(dir_ + "pic", {5});
    // chmod() ignores the umask, so the starting mode is exact in both rounds.
    ASSERT_EQ(chmod((dir_ + "pic").c_str(), 0604), 0);
    Status error;
    ASSERT_TRUE((error = write_output_file(dir_ + "pic", kNew, false)).ok()) << error.message();
    ::umask(before);
    struct stat st {};
    ASSERT_EQ(stat((dir_ + "pic").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u) << "umask " << std::oct << mask;
  }
}

TEST_F(OutputFileTest, PipesTerminalsAndStandardOutputAreWrittenDirectly) {
  // A FIFO with a reader, open before the writer, which refuses a FIFO that
  // no program reads. The test keeps a writer of its own on it, so that the
  // reader waits for bytes rather than finding the end before the writer
  // under test has opened it; and a reader slower than the writer, with
  // more than a pipe holds, still gets it all.
  const std::string fifo = dir_ + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::size_t size;
    int delay_ms;
  };
  for (const Case c : {Case{4, 0}, Case{100 * 1024, 200}}) {
    const int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    ::fcntl(rd, F_SETFL, ::fcntl(rd, F_GETFL) & ~O_NONBLOCK);
    const int keep = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    Bytes sent(c.size);
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7 + 1);
    Bytes got;
    std::thread reader([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.delay_ms));
      std::uint8_t buf[1024];
      ssize_t n = 0;
      while (got.size() < c.size && (n = ::read(rd, buf, std::min(sizeof buf, c.size - got.size()))) > 0) {
        got.insert(got.end(), buf, buf + n);
      }
    });
    Status error;
    EXPECT_TRUE((error = write_output_file(fifo, sent, true)).ok()) << c.size << ": " << error.message();
    ::close(keep);
    reader.join();
    ::close(rd);
    EXPECT_EQ(got, sent) << c.size << ": arrived " << got.size();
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
    Status error;
    EXPECT_TRUE((error = write_output_file(slave, kNew, true)).ok()) << error.message();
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
    Status error;
    const bool ok = (error = write_output_file("-", kNew, true)).ok();
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_TRUE(ok) << error.message();
    EXPECT_EQ(drain.take(), kNew);
  }
}

TEST_F(OutputFileTest, ADirectoryIsRefusedWithAReason) {
  ASSERT_EQ(mkdir((dir_ + "dir").c_str(), 0755), 0);
  link_to("dir", dir_ + "to-dir");
  // The directory by name, through a link, and with a slash at the end, which leaves no file name
  // to write to.
  for (const std::string name : {"dir", "to-dir", "dir/"}) {
    Status error;
    EXPECT_FALSE((error = write_output_file(dir_ + name, kNew, false)).ok()) << name;
    EXPECT_FALSE(error.message().empty()) << name;
    EXPECT_EQ(kind_of(dir_ + "dir"), S_IFDIR);
    // An empty directory shows that neither the output nor a temporary was put inside it.
    EXPECT_EQ(entries(dir_ + "dir"), std::vector<std::string>{}) << name;
  }
}

TEST_F(OutputFileTest, AFailedWriteLeavesTheEarlierFileAndNoTemporary) {
  write_file(dir_ + "pic", {5, 5});
  link_to("pic", dir_ + "link");
  // A full disk: the file size limit stops the write half way.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Lowering just the soft limit lets the process raise it again without privilege.
  small.rlim_cur = 1000;
  // Ignored before the limit is set, so a write beyond it fails with EFBIG instead of ending the
  // test program.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  link_to("made", dir_ + "dangling");
  Status error_direct, error_link, error_dangling;
  // Of the 5000 bytes 1000 fit, so the failure comes after data has been written. The results wait
  // in variables until the process-wide limit and handler are restored.
  const bool direct = (error_direct = write_output_file(dir_ + "pic", Bytes(5000, 3), true)).ok();
  const bool linked = (error_link = write_output_file(dir_ + "link", Bytes(5000, 3), true)).ok();
  const bool dangling = (error_dangling = write_output_file(dir_ + "dangling", Bytes(5000, 3), true)).ok();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(direct);
  EXPECT_FALSE(linked);
  EXPECT_FALSE(dangling);
  EXPECT_NE(error_direct.message().find("cannot write"), std::string::npos) << error_direct.message();
  EXPECT_EQ(test::read_file(dir_ + "pic"), (Bytes{5, 5}));
  // Neither "made", the target of the dangling link, nor a ".p16-" name may appear in this list.
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"dangling", "link", "pic"})) << "the file a link names is left";
}

TEST_F(OutputFileTest, NothingReplacesTheEarlierFileBeforeTheCommit) {
  write_file(dir_ + "notes", {5, 5});
  {
    OutputFile out;
    Status error;
    ASSERT_TRUE((error = out.open(dir_ + "notes")).ok()) << error.message();
    EXPECT_TRUE(out.write(kNew));
    EXPECT_EQ(test::read_file(dir_ + "notes"), (Bytes{5, 5})) << "replaced before the commit";
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"notes"}) << "the new file has no name until complete";
  }
  EXPECT_EQ(test::read_file(dir_ + "notes"), (Bytes{5, 5})) << "no commit, no change";
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"notes"});
}

TEST_F(OutputFileTest, PiecesWrittenOneAfterAnotherReplaceTheFileWholeAtTheCommitOrNotAtAll) {
  // Bytes made piece by piece, as an encoder makes them.
  Bytes all;
  std::vector<Bytes> pieces;
  for (int i = 0; i < 200; ++i) {
    pieces.emplace_back(static_cast<std::size_t>(1 + i * 37 % 5000), static_cast<std::uint8_t>(i));
    all.insert(all.end(), pieces.back().begin(), pieces.back().end());
  }
  for (const Naming naming : {Naming::kUnnamed, Naming::kNamedWhileWritten}) {
    for (const bool commit : {true, false}) {
      const std::string dir = test::make_temp_dir() + "/";
      write_file(dir + "anim", {5, 5});
      {
        OutputFile out;
        Status error;
        ASSERT_TRUE((error = out.open(dir + "anim", Fallback::kNone, naming)).ok()) << error.message();
        for (const Bytes& piece : pieces) ASSERT_TRUE(out.write(piece));
        EXPECT_EQ(test::read_file(dir + "anim"), (Bytes{5, 5})) << "replaced before the commit";
        if (commit) {
          EXPECT_TRUE((error = out.commit(false)).ok()) << error.message();
        } else {
          out.abandon();
          EXPECT_FALSE(out.commit(false).ok()) << "a given up output committed";
        }
      }
      EXPECT_EQ(test::read_file(dir + "anim"), (commit ? all : Bytes{5, 5})) << "commit " << commit;
      EXPECT_EQ(entries(dir), std::vector<std::string>{"anim"}) << "commit " << commit;
    }
  }
}

TEST_F(OutputFileTest, APipeTakesEachPieceAsItIsWritten) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string path = "/proc/self/fd/" + std::to_string(fds[1]);
  OutputFile out;
  Status error;
  ASSERT_TRUE((error = out.open(path)).ok()) << error.message();
  for (std::uint8_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(out.write(Bytes{i, i}));
    Bytes got(2);
    ASSERT_EQ(::read(fds[0], got.data(), got.size()), 2) << "piece " << int{i};
    EXPECT_EQ(got, (Bytes{i, i}));
  }
  EXPECT_TRUE((error = out.commit(false)).ok()) << error.message();
  ::close(fds[0]);
  ::close(fds[1]);
}

#ifdef PAINT16_TEST_HOOKS
// What the race test does at the writer's hook, between the resolving of
// the path and its opening.
std::function<void()> on_resolved;
void run_on_resolved(const std::string&) {
  if (on_resolved) on_resolved();
}

// Writes kNew to `path`, with `meanwhile` run once the writer has looked the path up.
Status write_while_resolved(const std::string& path, std::function<void()> meanwhile) {
  on_resolved = std::move(meanwhile);
  g_output_file_resolved = run_on_resolved;
  Status error = write_output_file(path, kNew, false);
  g_output_file_resolved = nullptr;
  on_resolved = nullptr;
  return error;
}

TEST_F(OutputFileTest, ALinkSwappedInWhileThePathIsOpenedIsNeverFollowed) {
  // A neighbour puts a link to someone else's file where the output goes,
  // just after the writer has looked the name up.
  struct Case {
    const char* what;
    bool earlier_file;  // a regular file "out" is there before
    bool written;       // the write goes through, to a file "out" of its own
  };
  const Case cases[] = {
      {"a regular file swapped for a link", true, false},
      {"a link put where no file was", false, true},
  };
  for (const Case& c : cases) {
    const std::string dir = test::make_temp_dir() + "/";
    const std::string victim = test::make_temp_dir() + "/victim";
    write_file(victim, {7, 7});
    if (c.earlier_file) write_file(dir + "out", {5});
    const Status error = write_while_resolved(dir + "out", [&] {
      link_to(victim, dir + "swap");
      ASSERT_EQ(rename((dir + "swap").c_str(), (dir + "out").c_str()), 0);
    });
    const bool ok = error.ok();
    EXPECT_EQ(test::read_file(victim), (Bytes{7, 7})) << c.what << ": written through the link";
    EXPECT_EQ(ok, c.written) << c.what << ": " << error.message();
    if (c.written) {
      EXPECT_EQ(kind_of(dir + "out"), S_IFREG) << c.what;
      EXPECT_EQ(test::read_file(dir + "out"), kNew) << c.what;
    } else {
      EXPECT_NE(error.message().find("it changed while it was opened"), std::string::npos) << c.what << ": " << error.message();
    }
    EXPECT_EQ(entries(dir), std::vector<std::string>{"out"}) << c.what;
  }
}

TEST_F(OutputFileTest, ADanglingLinkPointedAtAFileMeanwhileLeavesThatFileAsItWas) {
  // The link names no file when the writer looks it up; a neighbour then
  // points it at someone's file, or makes the file it names.
  struct Case {
    const char* what;
    bool relink;  // the link now names the victim; else the victim is made where it pointed
  };
  for (const Case c : {Case{"the link pointed at a file", true}, Case{"a file made where it pointed", false}}) {
    const std::string dir = test::make_temp_dir() + "/";
    const std::string victim = c.relink ? test::make_temp_dir() + "/victim" : dir + "made";
    link_to("made", dir + "out");
    const Status error = write_while_resolved(dir + "out", [&] {
      write_file(victim, {7, 7});
      if (geteuid() == 0) {
        ASSERT_EQ(chown(victim.c_str(), 12345, 12346), 0);
      }
      ASSERT_EQ(chmod(victim.c_str(), 0640), 0);
      if (c.relink) {
        link_to(victim, dir + "swap");
        ASSERT_EQ(rename((dir + "swap").c_str(), (dir + "out").c_str()), 0);
      }
    });
    const bool ok = error.ok();
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(error.message().find("changed while it was opened"), std::string::npos) << c.what << ": " << error.message();
    EXPECT_EQ(test::read_file(victim), (Bytes{7, 7})) << c.what;
    struct stat st {};
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
    if (geteuid() == 0) {
      EXPECT_EQ(st.st_uid, 12345u) << c.what;
      EXPECT_EQ(st.st_gid, 12346u) << c.what;
    }
    EXPECT_EQ(kind_of(dir + "out"), S_IFLNK) << c.what;
    for (const std::string& name : entries(dir)) EXPECT_NE(name.rfind(".p16-", 0), 0u) << c.what << ": left " << name;
  }
  // A link into a directory that is not there says so.
  link_to("no/such/dir/made", dir_ + "lost");
  Status error;
  EXPECT_FALSE((error = write_output_file(dir_ + "lost", kNew, false)).ok());
  EXPECT_NE(error.message().find("No such file or directory"), std::string::npos) << error.message();
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"lost"});
}
#endif

TEST_F(OutputFileTest, WhatAppearsUnderANameTheWriterUsesMeanwhileStays) {
  // The name a dangling link gives, taken while the file is written: the
  // new file does not replace what came there. And the new file's own
  // name, taken over by a neighbour's file: that file does not go with it.
  write_file(dir_ + "theirs", {7, 7});
  {
    link_to("made", dir_ + "out");
    OutputFile out;
    Status error;
    ASSERT_TRUE((error = out.open(dir_ + "out")).ok()) << error.message();
    ASSERT_TRUE(out.write(kNew));
    ASSERT_EQ(link((dir_ + "theirs").c_str(), (dir_ + "made").c_str()), 0);
    EXPECT_FALSE((error = out.commit(false)).ok());
    EXPECT_EQ(test::read_file(dir_ + "made"), (Bytes{7, 7}));
    EXPECT_EQ(entries(dir_), (std::vector<std::string>{"made", "out", "theirs"}));
  }
  for (const bool commit : {false, true}) {
    const std::string dir = test::make_temp_dir() + "/";
    write_file(dir + "theirs", {7, 7});
    OutputFile out;
    Status error;
    ASSERT_TRUE((error = out.open(dir + "rec", Fallback::kNone, Naming::kNamedWhileWritten)).ok()) << error.message();
    std::string own;
    for (const std::string& name : entries(dir)) {
      if (name.rfind(".p16-", 0) == 0) own = name;
    }
    ASSERT_FALSE(own.empty());
    ASSERT_EQ(rename((dir + "theirs").c_str(), (dir + own).c_str()), 0);
    if (commit) {
      EXPECT_FALSE((error = out.commit(false)).ok()) << "the neighbour's file put in place";
      EXPECT_NE(error.message().find("took the new one's name"), std::string::npos) << error.message();
      EXPECT_FALSE(test::exists(dir + "rec"));
    } else {
      out.abandon();
    }
    EXPECT_EQ(test::read_file(dir + own), (Bytes{7, 7})) << "commit " << commit << ": the neighbour's file went";
  }
}

TEST_F(OutputFileTest, APathThatNamesAnOpenDescriptorIsWrittenThroughIt) {
  // As a shell's `>>` or `3>` leaves them: at the descriptor's position,
  // with its flags, into the very file it has open.
  struct Case {
    const char* prefix;
    int flags;
    off_t position;
    Bytes expected;
  };
  const Case cases[] = {
      {"/dev/fd/", O_APPEND, 0, {'L', 'O', 'G', 1, 2, 3, 4}},
      {"/proc/self/fd/", O_APPEND, 0, {'L', 'O', 'G', 1, 2, 3, 4}},
      {"/dev/fd/", 0, 1, {'L', 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    write_file(dir_ + "log", {'L', 'O', 'G'});
    const int fd = ::open((dir_ + "log").c_str(), O_WRONLY | c.flags);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, c.position, SEEK_SET), c.position);
    struct stat before {}, after {};
    ASSERT_EQ(fstat(fd, &before), 0);
    const std::string path = c.prefix + std::to_string(fd);
    Status error;
    EXPECT_TRUE((error = write_output_file(path, kNew, false)).ok()) << path << ": " << error.message();
    EXPECT_EQ(fcntl(fd, F_GETFD), 0) << path << ": the descriptor was closed";
    ::close(fd);
    EXPECT_EQ(test::read_file(dir_ + "log"), c.expected) << path;
    ASSERT_EQ(stat((dir_ + "log").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << path << ": the file was replaced";
  }
  // A descriptor that is not open is a name like any other.
  Status error;
  EXPECT_FALSE((error = write_output_file("/dev/fd/999", kNew, false)).ok());
}

TEST_F(OutputFileTest, ALinkTheKernelProtectsIsRefused) {
  // fs.protected_symlinks: in a sticky world-writable directory, a link of
  // another user is followed by no one else, root included.
  if (test::read_file("/proc/sys/fs/protected_symlinks") != Bytes{'1', '\n'}) {
    GTEST_SKIP() << "fs.protected_symlinks is off here";
  }
  if (geteuid() != 0) GTEST_SKIP() << "the link of another user needs root to make";
  const std::string shared = dir_ + "shared";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  // mkdir() has its mode cut by the umask; chmod() sets the sticky and world-writable bits
  // exactly.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  write_file(dir_ + "victim", {7});
  link_to(dir_ + "victim", shared + "/out");
  // lchown() changes the link and not the victim. The kernel would follow a link owned by the
  // follower or by the directory's owner, and 12345 is neither.
  ASSERT_EQ(lchown((shared + "/out").c_str(), 12345, 12345), 0);
  Status error;
  EXPECT_FALSE((error = write_output_file(shared + "/out", kNew, false)).ok());
  EXPECT_NE(error.message().find("Permission denied"), std::string::npos) << error.message();
  EXPECT_EQ(test::read_file(dir_ + "victim"), Bytes{7});
}

TEST_F(OutputFileTest, AFifoThatNoProgramReadsIsRefusedAtOnce) {
  const std::string fifo = dir_ + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Status error;
  // A plain write-only open of a FIFO without a reader blocks, so coming back at all is part of
  // what is tested.
  EXPECT_FALSE((error = write_output_file(fifo, kNew, false)).ok());
  EXPECT_NE(error.message().find("no program reads from the FIFO"), std::string::npos) << error.message();
  EXPECT_EQ(kind_of(fifo), S_IFIFO);
}

TEST_F(OutputFileTest, TheFileSizeLimitAndAClosedPipeFailTheWriteNotTheProgram) {
  write_file(dir_ + "pic", {5, 5});
  // SIGXFSZ and SIGPIPE at their default, which ends a program.
  const int limited = test::in_child([&] {
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit small {};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    Status error;
    if ((error = write_output_file(dir_ + "pic", Bytes(5000, 3), false)).ok()) return 1;
    return error.message().find("File too large") != std::string::npos ? 0 : 2;
  });
  // A death by signal is shown as 128 plus its number: SIGXFSZ is commonly 25 on Linux, giving
  // 153, and SIGPIPE is 13, giving 141.
  EXPECT_EQ(limited, 0) << "1: written, 2: another message, 153: killed by SIGXFSZ";
  EXPECT_EQ(test::read_file(dir_ + "pic"), (Bytes{5, 5}));
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"pic"});

  const int piped = test::in_child([] {
    signal(SIGPIPE, SIG_DFL);
    int fds[2];
    if (pipe(fds) != 0) return 3;
    ::close(fds[0]);
    // The read end is already closed, so the first write to descriptor 1 raises SIGPIPE unless the
    // writer prevents it.
    dup2(fds[1], STDOUT_FILENO);
    Status error;
    if ((error = write_output_file("-", kNew, false)).ok()) return 1;
    return error.message().find("Broken pipe") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(piped, 0) << "1: written, 2: another message, 141: killed by SIGPIPE";
}

TEST_F(OutputFileTest, TheOwnerAndModeAreKeptAndSetuidGoesWithAnOwnerNotKept) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  // Root keeps another user's owner, group and mode, setuid included.
  write_file(dir_ + "theirs", {5});
  ASSERT_EQ(chown((dir_ + "theirs").c_str(), 12345, 12346), 0);
  // The mode comes after the owner because chown() on Linux clears the setuid bit, even for root.
  ASSERT_EQ(chmod((dir_ + "theirs").c_str(), 04640), 0);
  Status error;
  ASSERT_TRUE((error = write_output_file(dir_ + "theirs", kNew, false)).ok()) << error.message();
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "theirs").c_str(), &st), 0);
  // Owner and group differ by one, so a swap of the two would be noticed.
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 12346u);
  EXPECT_EQ(st.st_mode & 07777, 04640u);

  // Another user who may write a setuid file but not give it away: the new
  // file is theirs, without setuid and setgid.
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  write_file(dir_ + "tool", {5});
  ASSERT_EQ(chown((dir_ + "tool").c_str(), 12345, 12345), 0);
  ASSERT_EQ(chmod((dir_ + "tool").c_str(), 06777), 0);
  const int status = test::in_child([&] {
    // The group goes first: after setuid() the process is no longer root and may not change its
    // group.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
    Status e;
    return (e = write_output_file(dir_ + "tool", kNew, false)).ok() ? 0 : 1;
  });
  ASSERT_EQ(status, 0) << "1: not written, 3: no other user";
  ASSERT_EQ(stat((dir_ + "tool").c_str(), &st), 0);
  // The new owner shows that a new file took the name, as writing into the old one would have left
  // 12345. The mode goes from 06777 to 0777.
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0777u) << std::oct << (st.st_mode & 07777);
  EXPECT_EQ(test::read_file(dir_ + "tool"), kNew);
}

TEST_F(OutputFileTest, ARenameTheDirectoryRefusesIsSavedInPlaceAndRefusedElsewhere) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's file, and a mount, need root to make";
  // Longer before than after: what is written in place is cut to length.
  const Bytes earlier{5, 5, 5, 5, 5, 5, 5, 5};
  struct Case {
    const char* what;
    const char* message;  // of the write that may not fall back
  };
  const Case cases[] = {
      // In a sticky directory only a file's owner may replace it; another
      // user may still write it.
      {"another user's file in a sticky directory", "Operation not permitted"},
      // A file mounted over another cannot be replaced by a rename.
      {"a file mounted there", "Device or resource busy"},
  };
  for (const Case& c : cases) {
    const bool sticky = c.message[0] == 'O';
    const std::string dir = test::make_temp_dir() + "/";
    const std::string pic = dir + "pic";
    const std::string source = dir + "source";
    write_file(pic, earlier);
    write_file(source, earlier);
    if (sticky) {
      ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
      ASSERT_EQ(chown(pic.c_str(), 12345, 12345), 0);
      ASSERT_EQ(chmod(pic.c_str(), 0666), 0);
    }
    const int status = test::in_child([&] {
      if (!sticky && (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                      mount(source.c_str(), pic.c_str(), nullptr, MS_BIND, nullptr) != 0)) {
        return 3;
      }
      if (sticky && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
      Status refused;
      if ((refused = write_output_file(pic, kNew, false)).ok()) return 1;
      if (refused.message().find(c.message) == std::string::npos) return 2;
      if (test::read_file(pic) != earlier || entries(dir) != std::vector<std::string>{"pic", "source"}) return 4;
      Status saved;
      if (!(saved = write_output_file(pic, kNew, true, Fallback::kInPlace)).ok()) return 5;
      return entries(dir) == std::vector<std::string>{"pic", "source"} ? 0 : 6;
    });
    if (status == 3) GTEST_SKIP() << c.what << ": cannot be made here";
    EXPECT_EQ(status, 0) << c.what << ": 1: replaced, 2: another message, 4: changed or left a file, 5: not saved, "
                         << "6: left a file";
    EXPECT_EQ(test::read_file(sticky ? pic : source), kNew) << c.what;
    if (sticky) {
      struct stat st {};
      ASSERT_EQ(stat(pic.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, 12345u) << c.what;
    }
  }
}

// Sets or clears the append-only flag of a directory; false where it cannot.
bool set_append_only(const std::string& dir, bool on) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

TEST_F(OutputFileTest, AnAppendOnlyDirectoryGetsNewFilesAndNoLeftover) {
  // New entries may be made there, and none removed or renamed over: a new
  // name is written, an earlier file is written in place where the caller
  // allows it or refused, and nothing else is left.
  const Bytes earlier{5, 5, 5, 5, 5, 5, 5, 5};
  write_file(dir_ + "old", earlier);
  write_file(dir_ + "saved", earlier);
  link_to("made", dir_ + "dangling");
  if (!set_append_only(dir_, true)) GTEST_SKIP() << "no append-only directories here (chattr +a)";
  struct Case {
    const char* name;
    Fallback fallback;
    Naming naming;
    bool written;
  };
  const Case cases[] = {
      {"new", Fallback::kNone, Naming::kUnnamed, true},
      {"dangling", Fallback::kNone, Naming::kUnnamed, true},
      {"old", Fallback::kNone, Naming::kUnnamed, false},
      {"saved", Fallback::kInPlace, Naming::kUnnamed, true},
      {"recording", Fallback::kNone, Naming::kNamedWhileWritten, false},
  };
  std::vector<std::string> results;
  for (const Case& c : cases) {
    OutputFile out;
    Status error = out.open(dir_ + c.name, c.fallback, c.naming);
    if (error.ok()) {
      out.write(kNew);
      error = out.commit(false);
    }
    results.push_back(std::string(c.name) + (error.ok() ? ": written" : ": " + error.message()));
  }
  const std::vector<std::string> names = entries(dir_);
  const Bytes old = test::read_file(dir_ + "old"), saved = test::read_file(dir_ + "saved");
  const Bytes made = test::read_file(dir_ + "made"), fresh = test::read_file(dir_ + "new");
  ASSERT_TRUE(set_append_only(dir_, false));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(results[i].ends_with(": written"), cases[i].written) << results[i];
    if (!cases[i].written) {
      EXPECT_NE(results[i].find("append-only"), std::string::npos) << results[i];
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"dangling", "made", "new", "old", "saved"}));
  EXPECT_EQ(old, earlier);
  EXPECT_EQ(saved, kNew) << "written in place and cut to length";
  EXPECT_EQ(made, kNew);
  EXPECT_EQ(fresh, kNew);
}

// What a shell command prints; empty when it cannot run.
std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[512];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (pclose(p) != 0) out.clear();
  }
  return out;
}

std::string attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<std::size_t>(n));
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsAccessControlListAndAttributes) {
  const std::string pic = dir_ + "pic";
  write_file(pic, {5});
  ASSERT_EQ(chmod(pic.c_str(), 0640), 0);
  if (command_output("setfacl -m u:65534:rw " + pic + " && echo ok") != "ok\n") {
    GTEST_SKIP() << "no setfacl here, or no ACLs on this file system";
  }
  ASSERT_EQ(setxattr(pic.c_str(), "user.origin", "scanner", 7, 0), 0) << "no user attributes here";
  const std::string acl_before = command_output("getfacl -cpn " + pic);
  ASSERT_NE(acl_before.find("user:65534:rw-"), std::string::npos) << acl_before;
  ASSERT_NE(acl_before.find("group::r--"), std::string::npos) << acl_before;
  Status error;
  ASSERT_TRUE((error = write_output_file(pic, kNew, false)).ok()) << error.message();
  EXPECT_EQ(test::read_file(pic), kNew);
  // The group keeps read only: the mask stays the mask.
  EXPECT_EQ(command_output("getfacl -cpn " + pic), acl_before);
  EXPECT_EQ(attribute(pic, "user.origin"), "scanner");
  struct stat st {};
  ASSERT_EQ(stat(pic.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u) << "the group bits show the mask";
}

TEST_F(OutputFileTest, AnAttributeThatCannotBeKeptIsSavedInPlaceOrRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "a file capability needs root to set";
  // A file capability, which only a user with CAP_SETFCAP may give a file:
  // another user who may write the file cannot give it to a new one.
  const std::string tool = dir_ + "tool";
  // Longer than what replaces it: in place, it is cut to length.
  const Bytes earlier{5, 5, 5, 5, 5, 5};
  write_file(tool, earlier);
  ASSERT_EQ(chmod(tool.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  const std::uint32_t capability[5] = {0x02000000, 1u << 13, 0, 0, 0};  // revision 2, permitted CAP_NET_RAW
  if (setxattr(tool.c_str(), "security.capability", capability, sizeof capability, 0) != 0) {
    GTEST_SKIP() << "no file capabilities on this file system";
  }
  struct stat before {}, after {};
  ASSERT_EQ(stat(tool.c_str(), &before), 0);
  const int status = test::in_child([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
    Status refused;
    if ((refused = write_output_file(tool, kNew, false)).ok()) return 1;
    if (refused.message().find("cannot be kept") == std::string::npos) return 2;
    if (test::read_file(tool) != earlier) return 4;
    Status saved;
    return (saved = write_output_file(tool, kNew, false, Fallback::kInPlace)).ok() ? 0 : 5;
  });
  ASSERT_EQ(status, 0) << "1: replaced without it, 2: another message, 3: no other user, 4: changed, 5: not saved";
  EXPECT_EQ(test::read_file(tool), kNew);
  ASSERT_EQ(stat(tool.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "not written in place";
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"tool"});
}

TEST_F(OutputFileTest, AFileOfTheUsersOwnKeepsItsOtherGroup) {
  // A new file takes the user's own group; the earlier file's is another
  // one: root may give it any, another user one of their groups.
  gid_t other = 12350;
  if (geteuid() != 0) {
    gid_t groups[64];
    const int n = getgroups(64, groups);
    other = getegid();
    for (int i = 0; i < n; ++i) {
      if (groups[i] != getegid()) other = groups[i];
    }
    if (other == getegid()) GTEST_SKIP() << "the user has no group but their own";
  }
  write_file(dir_ + "shared", {5});
  ASSERT_EQ(chown((dir_ + "shared").c_str(), geteuid(), other), 0);
  ASSERT_EQ(chmod((dir_ + "shared").c_str(), 0664), 0);
  Status error;
  ASSERT_TRUE((error = write_output_file(dir_ + "shared", kNew, false)).ok()) << error.message();
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "shared").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_gid, other);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(OutputFileTest, ANewFileHasItsFinalModeWhileItIsWritten) {
  write_file(dir_ + "private", {5});
  ASSERT_EQ(chmod((dir_ + "private").c_str(), 0600), 0);
  OutputFile out;
  Status error;
  // kNamedWhileWritten gives the unfinished file a directory entry, which lets the test find it
  // and look at its mode before the commit.
  ASSERT_TRUE((error = out.open(dir_ + "private", Fallback::kNone, Naming::kNamedWhileWritten)).ok()) << error.message();
  ASSERT_TRUE(out.write(kNew));
  const auto names = entries(dir_);
  ASSERT_EQ(names.size(), 2u);
  // Takes whichever of the two entries is not the target, so the order of the listing does not
  // matter.
  const std::string beside = names[0] == "private" ? names[1] : names[0];
  EXPECT_EQ(beside.rfind(".p16-", 0), 0u) << beside;
  struct stat st {};
  ASSERT_EQ(stat((dir_ + beside).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by others while written";
  EXPECT_TRUE((error = out.commit(false)).ok()) << error.message();
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"private"});
}

}  // namespace
}  // namespace paint16
