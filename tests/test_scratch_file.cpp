#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/picture_file.h"
#include "platform/graphics.h"
#include "io/file_io.h"
#include "io/pixel_stream.h"
#include "io/scratch_file.h"
#include "support/memory_screen.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs a test inside a fresh empty directory and goes back afterwards.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    // The old directory is noted before chdir, because TearDown has no other way back and the
    // working directory is shared by all tests in the process.
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    home_ = buf;
    dir_ = test::make_temp_dir();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override { EXPECT_EQ(chdir(home_.c_str()), 0); }

  static bool is_regular_file(const std::string& path) {
    // lstat looks at the name itself, so a symbolic link to a regular file gives false here.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::string home_;
  std::string dir_;
};

using FileIoTest = InTempDir;
using ScratchFileTest = InTempDir;

TEST_F(FileIoTest, BareNames) {
  // A bare name stays within the current directory: it has no slash and is neither of the two
  // directory names. A leading dot alone does no harm.
  for (const char* good : {"a", "pic", "NONAME", ".hidden", "a.b"}) EXPECT_TRUE(is_bare_name(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "/x", "x/"}) EXPECT_FALSE(is_bare_name(bad)) << bad;
}

TEST_F(FileIoTest, WritesThroughALinkAsTheOutputsDo) {
  const std::string outside = test::make_temp_dir() + "/target";
  test::write_file(outside, {7, 7, 7});
  ASSERT_EQ(symlink(outside.c_str(), "pic"), 0);
  Status error;
  // The new bytes must arrive in the file the link points to, while the directory still holds just
  // the link.
  ASSERT_TRUE((error = replace_file("pic", Bytes{1, 2}, true)).ok()) << error.message();
  EXPECT_EQ(test::read_file(outside), (Bytes{1, 2}));
  EXPECT_FALSE(is_regular_file("pic")) << "the link stays";
  EXPECT_EQ(test::entries("."), std::vector<std::string>{"pic"});
  // "-" is a file of that name for Save, not standard output.
  ASSERT_TRUE((error = replace_file("-", Bytes{3}, false)).ok()) << error.message();
  EXPECT_EQ(test::read_file("-"), Bytes{3});
}

TEST_F(FileIoTest, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporary) {
  test::write_file("pic", {5, 5});
  mkdir("dir", 0755);
  Status error;
  // A directory cannot be replaced by a file; the call must say so in a message and leave the
  // directory in place.
  EXPECT_FALSE((error = replace_file("dir", Bytes{1}, true)).ok());
  EXPECT_FALSE(error.message().empty());

  // A full disk: the file size limit stops the write half way.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the process may raise it again afterwards. Of the 5000
  // bytes written below, at most 1000 fit.
  small.rlim_cur = 1000;
  // By default SIGXFSZ ends the process at the limit; when it is ignored, the write fails with an
  // error that replace_file can report.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = (error = replace_file("pic", Bytes(5000, 3), true)).ok();
  // The limit is lifted before any check, since it holds for every file this process writes, a
  // redirected test log included.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(test::read_file("pic"), (Bytes{5, 5}));

  EXPECT_EQ(test::entries("."), (std::vector<std::string>{"dir", "pic"}));
}

TEST_F(FileIoTest, AReplacedFileKeepsItsPermissionsAndAReadOnlyOneIsKept) {
  // A replacement made as a new file would start with a mode of its own, so the earlier mode has
  // to be carried over. The three modes differ in the group, other and execute bits.
  for (mode_t mode : {0600, 0640, 0755}) {
    test::write_file("pic", {5});
    ASSERT_EQ(chmod("pic", mode), 0);
    Status error;
    ASSERT_TRUE((error = replace_file("pic", Bytes{1, 2}, false)).ok()) << error.message();
    struct stat st {};
    ASSERT_EQ(stat("pic", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
    EXPECT_EQ(test::read_file("pic"), (Bytes{1, 2}));
  }

  // A file that may not be opened for writing stays. Root may write to any
  // file, so the attempt runs as another user, in a child.
  test::write_file("locked", {5, 5});
  ASSERT_EQ(chmod("locked", 0444), 0);
  // With the directory open to everyone, a new file could be made and renamed over "locked"; only
  // the mode of the file itself is left as a reason to refuse.
  ASSERT_EQ(chmod(".", 0777), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because a process that has given up root may no longer change
    // its group.
    if (geteuid() == 0 && (setegid(65534) != 0 || seteuid(65534) != 0)) _exit(3);
    Status error;
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which are the
    // parent's to run and flush.
    _exit((error = replace_file("locked", Bytes{1}, false)).ok() ? 1 : error.message().empty() ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: no reason given, 3: no other user";
  EXPECT_EQ(test::read_file("locked"), (Bytes{5, 5}));
  EXPECT_EQ(test::entries("."), (std::vector<std::string>{"locked", "pic"})) << "no temporary is left";
}

// Runs `body` in a child as another user where this is root, who may write
// anywhere; the child's status, or 3 when no other user could be taken on.
template <typename Body>
int run_as_other_user(Body body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // When not started as root, the child simply stays the user it is, for whom the permission
    // bits already count.
    if (geteuid() == 0 && (setegid(65534) != 0 || seteuid(65534) != 0)) _exit(3);
    // The result of body travels as an exit status, so it must lie within 0 to 255 and keep clear
    // of 3.
    _exit(body());
  }
  int status = 0;
  // A failed fork or wait and a child ended by a signal all give -1, which no exit status can be.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(FileIoTest, AWritableFileInADirectoryThatIsNotIsSavedInPlace) {
  test::write_file("pic", {5, 5, 5});
  ASSERT_EQ(chmod("pic", 0666), 0);
  // The second name shows which way the file was written: a write in place changes both names, a
  // new file renamed over "pic" would change one.
  ASSERT_EQ(link("pic", "twin"), 0);
  test::write_file("other", {5});
  ASSERT_EQ(chmod("other", 0666), 0);
  // The directory is closed last, since the files and the link above need write permission in it.
  // From here on the other user can open the files but not create one.
  ASSERT_EQ(chmod(".", 0555), 0);
  // The two calls differ in what they do when no file can be created: replace_file gives up, while
  // write_picture_file goes on to write into the existing file.
  const int status = run_as_other_user([] {
    Status error;
    // Without the fallback nothing can be written; the earlier file stays.
    if ((error = replace_file("other", Bytes{1}, false)).ok()) return 1;
    if (error.message().find("cannot create a file beside") == std::string::npos) return 2;
    test::start_memory_screen();
    return (error = write_picture_file("pic")).ok() ? 0 : 4;
  });
  // Opened again before the checks, which may leave the test early by a skip or a failure.
  ASSERT_EQ(chmod(".", 0755), 0);
  if (status == 3) GTEST_SKIP() << "running as root, and the user nobody (65534) could not be taken on";
  ASSERT_EQ(status, 0) << "1: written without a temporary, 2: no reason given, 4: Save failed";

  // The child drew nothing after starting its screen, so a freshly started one here encodes to the
  // same bytes it saved.
  test::start_memory_screen();
  const Bytes picture = encode_rect(kPictureRect);
  EXPECT_EQ(test::read_file("pic"), picture);
  EXPECT_EQ(test::read_file("twin"), picture) << "written in place, so a hard link sees it";
  EXPECT_EQ(test::read_file("other"), (Bytes{5}));
  struct stat st {};
  ASSERT_EQ(stat("pic", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  EXPECT_EQ(test::entries("."), (std::vector<std::string>{"other", "pic", "twin"}));
}

TEST_F(FileIoTest, AnyOtherFailureToMakeTheNewFileKeepsTheEarlierOneWhole) {
  // Only a directory the user may not write leads to the write in place;
  // out of descriptors (as out of inodes) Save fails and a hard link still
  // sees the earlier picture.
  test::write_file("pic", {5, 5, 5});
  ASSERT_EQ(link("pic", "twin"), 0);
  struct Case {
    int free_descriptors;
    const char* message;  // what the failure says
  };
  // The number of free descriptors decides which step fails first: with one, the message is the
  // general one, with three, it comes from creating the new file.
  for (const Case c : {Case{1, "cannot write"}, Case{3, "cannot create a file beside"}}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::start_memory_screen();
      // Every descriptor below the limit taken but the free ones.
      int highest = 0;
      for (int fd = 0; fd < 1024; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) highest = fd;
      }
      // Gaps below the highest open descriptor would be handed out in spite of the limit, so each
      // is filled with a copy of descriptor 0.
      for (int fd = 0; fd < highest; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) dup2(0, fd);
      }
      struct rlimit few {};
      getrlimit(RLIMIT_NOFILE, &few);
      // The limit is one above the highest number allowed. With highest at 5 and one free
      // descriptor it becomes 7, and only 6 can still be opened.
      few.rlim_cur = static_cast<rlim_t>(highest + 1 + c.free_descriptors);
      if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(3);
      Status error;
      if ((error = write_picture_file("pic")).ok()) _exit(1);
      // Both parts are needed: the step that failed, and the system's reason, which shows that it
      // was the descriptors and nothing else.
      _exit(error.message().find(c.message) != std::string::npos && error.message().find("Too many open files") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.free_descriptors << ": 1: written, 2: another reason, 3: no limit";
    EXPECT_EQ(test::read_file("pic"), (Bytes{5, 5, 5}));
    // A fallback to writing in place would show here, as both names lead to the same file.
    EXPECT_EQ(test::read_file("twin"), (Bytes{5, 5, 5}));
    EXPECT_EQ(test::entries("."), (std::vector<std::string>{"pic", "twin"}));
  }
}

TEST_F(FileIoTest, ANeighbourCannotTakeTheNamesOfTheNewFile) {
  // Every name a writer of this process could guess from its pid, taken
  // beforehand: the Save still replaces the picture, and a hard link keeps
  // the earlier one.
  test::write_file("NONAME", {5, 5});
  ASSERT_EQ(link("NONAME", "twin"), 0);
  for (unsigned i = 0; i < 1000; ++i) {
    char p16[40];
    // For process 4660 and i = 10 the two names are ".p16-1234-a", in hexadecimal, and
    // ".NONAME.tmp-4660-10", in decimal.
    std::snprintf(p16, sizeof p16, ".p16-%x-%x", static_cast<unsigned>(getpid()), i);
    for (const std::string& name : {".NONAME.tmp-" + std::to_string(getpid()) + "-" + std::to_string(i), std::string(p16)}) {
      test::write_file(name, {});
    }
  }
  // Counted before the Save: the same number afterwards means that no temporary was left and no
  // planted file was removed.
  const std::size_t taken = test::entries(".").size();
  test::start_memory_screen();
  Status error;
  ASSERT_TRUE((error = write_picture_file("NONAME")).ok()) << error.message();
  EXPECT_EQ(test::read_file("NONAME"), encode_rect(kPictureRect));
  EXPECT_EQ(test::read_file("twin"), (Bytes{5, 5})) << "written in place";
  EXPECT_EQ(test::entries(".").size(), taken);
}

TEST_F(FileIoTest, SaveAsRootKeepsThePictureItsOwnersAndItsMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  test::write_file("pic", {5});
  // chown takes plain numbers, so no account with this id has to exist.
  ASSERT_EQ(chown("pic", 12345, 12345), 0);
  ASSERT_EQ(chmod("pic", 0600), 0);
  test::start_memory_screen();
  Status error;
  // The file put in place of the old one is made by root and would belong to root unless the owner
  // and group are passed on.
  ASSERT_TRUE((error = write_picture_file("pic")).ok()) << error.message();
  struct stat st {};
  ASSERT_EQ(stat("pic", &st), 0);
  EXPECT_EQ(st.st_uid, 12345u) << "the owner could no longer read it";
  EXPECT_EQ(st.st_gid, 12345u);
  // The wider mask also covers the set-id and sticky bits, which must not appear on the new file.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(test::read_file("pic"), encode_rect(kPictureRect));
}

// The signal a child raises when its write passes the file size limit.
volatile sig_atomic_t signal_to_raise = 0;
// raise is one of the few functions a handler may call, and it delivers the signal while the write
// is still interrupted.
extern "C" void raise_signal_to_raise(int) { raise(signal_to_raise); }

TEST_F(FileIoTest, ASignalThatEndsTheProgramDuringAWriteTakesTheTemporaryAlong) {
  test::write_file("pic", {5, 5});
  // The new file unnamed while written, and named, as on a file system
  // without unnamed files: marked for removal before it is made.
  for (const bool named : {false, true}) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
#ifdef PAINT16_TEST_HOOKS
        // The switch exists only in builds with the test hooks; without them both rounds take the
        // same way. It is set in the child, so the parent keeps its own value.
        g_output_file_named_only = named;
#endif
        // The write stops at the limit with SIGXFSZ, while the temporary
        // file exists; its handler sends the signal under test.
        signal_to_raise = sig;
        signal(SIGXFSZ, raise_signal_to_raise);
        struct rlimit small {};
        getrlimit(RLIMIT_FSIZE, &small);
        // The limit lies below the 5000 bytes to be written, so the signal comes in the middle of
        // the write and not before or after it.
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        (void)replace_file("pic", Bytes(5000, 3), false);
        // Reached only if the signal did not end the child; the parent then sees a normal exit and
        // the check fails.
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      const std::string what = std::to_string(sig) + (named ? ", named" : ", unnamed");
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << what << ": the signal still ends it";
      EXPECT_EQ(test::entries("."), (std::vector<std::string>{"pic"})) << what;
      EXPECT_EQ(test::read_file("pic"), (Bytes{5, 5})) << what;
    }
  }
}

TEST_F(FileIoTest, ReadsOnlyTheFrontOfRegularFiles) {
  test::write_file("f", {1, 2, 3, 4, 5});
  // The count is an upper bound: 3 cuts the five bytes short, and 100 gives just the five there
  // are.
  EXPECT_EQ(read_file_front("f", 3, Links::refuse), (Bytes{1, 2, 3}));
  EXPECT_EQ(read_file_front("f", 100, Links::refuse), (Bytes{1, 2, 3, 4, 5}));
  mkdir("d", 0755);
  EXPECT_FALSE(read_file_front("d", 100, Links::follow));
  EXPECT_FALSE(read_file_front("missing", 100, Links::follow));
  // Nobody writes to this pipe, so an ordinary open for reading would wait for ever and hang the
  // test.
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  EXPECT_FALSE(read_file_front("pipe", 100, Links::follow)) << "a pipe must neither block nor count";
  ASSERT_EQ(symlink("f", "link"), 0);
  // The same link is refused or followed by the last argument alone.
  EXPECT_FALSE(read_file_front("link", 100, Links::refuse));
  EXPECT_EQ(read_file_front("link", 2, Links::follow), (Bytes{1, 2}));
}

TEST_F(ScratchFileTest, WritesTheRectangleAndPutsItBack) {
  test::start_memory_screen();
  // Both corners belong to the rectangle: x from 100 to 102 and y from 100 to 101 make 3 by 2, six
  // pixels.
  const Rect r{100, 100, 102, 101};
  putpixel(100, 100, LIGHTGREEN);
  putpixel(102, 101, LIGHTMAGENTA);
  const SavedRect saved = save_rect(kWorkFile, r);
  EXPECT_TRUE(saved.written);
  EXPECT_EQ(saved.file, scratch_directory() + "/tra");
  // After the first byte come the six pixels, one byte each: 10 is LIGHTGREEN in the first corner,
  // then four black ones, and the last 13 is LIGHTMAGENTA in the opposite corner.
  EXPECT_EQ(test::read_file(saved.file), (Bytes{13, 10, 0, 0, 0, 0, 13}));
  setfillstyle(SOLID_FILL, YELLOW);
  // The bar reaches ten pixels or so past the rectangle on each side, so (103, 101), just right of
  // it, must stay yellow after the restore.
  bar(90, 90, 110, 110);
  restore_rect(saved);
  EXPECT_EQ(getpixel(100, 100), LIGHTGREEN);
  EXPECT_EQ(getpixel(101, 100), BLACK);
  EXPECT_EQ(getpixel(102, 101), LIGHTMAGENTA);
  EXPECT_EQ(getpixel(103, 101), YELLOW);
  EXPECT_TRUE(test::entries(".").empty()) << "nothing lands in the current directory";
}

// Points $XDG_RUNTIME_DIR and $TMPDIR at directories of the test's own while
// it runs, with no scratch directory made yet.
class ScratchDirectoryTest : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    // An earlier test in this process may have left a scratch directory in use, and
    // scratch_directory would go on giving that one in spite of the new variables.
    remove_scratch_directory();
    runtime_ = test::make_temp_dir();
    temp_ = test::make_temp_dir();
    // Both values are noted before setenv overwrites them.
    keep("XDG_RUNTIME_DIR");
    keep("TMPDIR");
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    // The scratch directory goes first, because it lies inside one of the two directories and
    // rmdir removes only empty ones.
    remove_scratch_directory();
    for (const auto& [name, value] : kept_) {
      // A variable that was not set is unset again, which is not the same as setting it to an
      // empty value.
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    rmdir(runtime_.c_str());
    rmdir(temp_.c_str());
    InTempDir::TearDown();
  }
  void keep(const char* name) {
    // The value is copied into a string at once, since a later setenv may make the pointer from
    // getenv invalid.
    const char* v = std::getenv(name);
    kept_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }

  std::string runtime_;
  std::string temp_;
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

TEST_F(ScratchDirectoryTest, APrivateDirectoryMadeOnFirstUseAndRemoved) {
  test::start_memory_screen();
  EXPECT_TRUE(test::entries(runtime_).empty()) << "nothing is made before it is needed";
  const SavedRect saved = save_rect(kRegionFile, Rect{0, 0, 1, 1});
  ASSERT_TRUE(saved.written);
  const std::string dir = scratch_directory();
  EXPECT_EQ(dir.rfind(runtime_ + "/paint16-", 0), 0u) << dir;
  struct stat st {};
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  save_rect(kWorkFile, Rect{0, 0, 1, 1});
  save_rect(kPromptBackgroundFile, Rect{0, 0, 1, 1});
  EXPECT_EQ(test::entries(dir).size(), 3u);
  remove_scratch_directory();
  EXPECT_TRUE(test::entries(runtime_).empty());

  // Without a usable $XDG_RUNTIME_DIR, the temporary directory; "relative"
  // is a private directory of the user's, passed over for its name alone.
  ASSERT_EQ(mkdir("relative", 0700), 0);
  for (const char* runtime : {"", "relative", "/nonexistent/dir"}) {
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    EXPECT_EQ(scratch_directory().rfind(temp_ + "/paint16-", 0), 0u) << runtime;
    EXPECT_TRUE(test::entries("relative").empty()) << runtime;
    remove_scratch_directory();
  }
  ASSERT_EQ(rmdir("relative"), 0);
  EXPECT_TRUE(test::entries(temp_).empty());
  EXPECT_TRUE(test::entries(".").empty());
}

TEST_F(ScratchDirectoryTest, ARuntimeDirectoryOthersMayUseIsPassedOver) {
  // $XDG_RUNTIME_DIR must belong to the user and be theirs alone.
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;  // 0: this user
  };
  const Case cases[] = {{"world-writable", 0777, 0}, {"readable by the group", 0750, 0}, {"another user's", 0700, 12345}};
  for (const Case& c : cases) {
    if (c.owner != 0 && geteuid() != 0) continue;
    const std::string runtime = test::make_temp_dir();
    ASSERT_EQ(chmod(runtime.c_str(), c.mode), 0);
    if (c.owner != 0) {
      ASSERT_EQ(chown(runtime.c_str(), c.owner, c.owner), 0);
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The runtime directory is itself in the temporary one: the scratch
    // directory's parent must be the temporary directory, not just begin so.
    const std::string dir = scratch_directory();
    EXPECT_EQ(dir.substr(0, dir.rfind('/')), temp_) << c.what << ": " << dir;
    EXPECT_TRUE(test::entries(runtime).empty()) << c.what << ": made in it";
    remove_scratch_directory();
    EXPECT_TRUE(test::entries(runtime).empty()) << c.what;
  }
}

TEST_F(ScratchDirectoryTest, AUmaskThatTakesTheOwnersBitsStillGivesAPrivateDirectoryAndLeavesNoOther) {
  for (const mode_t mask : {mode_t{0177}, mode_t{0277}, mode_t{0777}}) {
    const mode_t before = ::umask(mask);
    const std::string dir = scratch_directory();
    ::umask(before);
    EXPECT_EQ(dir.rfind(runtime_ + "/paint16-", 0), 0u) << std::oct << mask << ": " << dir;
    struct stat st {};
    EXPECT_TRUE(lstat(dir.c_str(), &st) == 0 && (st.st_mode & 0777) == 0700) << std::oct << mask;
    remove_scratch_directory();
    EXPECT_TRUE(test::entries(runtime_).empty()) << std::oct << mask;
    EXPECT_TRUE(test::entries(temp_).empty()) << std::oct << mask;
  }
}

TEST_F(ScratchDirectoryTest, OnlyTheDirectoryItMadeIsRemoved) {
  // A neighbour moves the scratch directory away and puts an empty one of
  // their own under its name: at exit, or at a signal, theirs stays.
  for (const int sig : {0, SIGTERM}) {
    const int status = test::in_child([&] {
      const std::string dir = scratch_directory();
      if (dir.empty()) return 3;
      if (rename(dir.c_str(), (runtime_ + "/moved").c_str()) != 0 || mkdir(dir.c_str(), 0755) != 0) return 3;
      if (sig != 0) raise(sig);
      remove_scratch_directory();
      return test::exists(dir) ? 0 : 1;
    });
    EXPECT_EQ(status, sig == 0 ? 0 : 128 + sig) << sig << ": 1: removed";
    const std::vector<std::string> left = test::entries(runtime_);
    EXPECT_EQ(left.size(), 2u) << sig << ": the neighbour's directory went";
    for (const std::string& name : left) rmdir((runtime_ + "/" + name).c_str());
  }
}

TEST_F(ScratchDirectoryTest, TheDirectoryIsWorkedInThroughWhatWasOpened) {
  // Another user who may write the directory above swaps the scratch
  // directory for a link to a directory of the user's own files.
  test::start_memory_screen();
  const std::string dir = scratch_directory();
  ASSERT_FALSE(dir.empty());
  const std::string victim = test::make_temp_dir();
  // The files have the very names the scratch code uses, so a write or a removal that went by the
  // path would hit them.
  for (const char* name : {kWorkFile, kRegionFile, kPromptBackgroundFile}) test::write_file(victim + "/" + name, {7});
  ASSERT_EQ(rename(dir.c_str(), (runtime_ + "/moved").c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), dir.c_str()), 0);
  // The path now leads to the other directory, but the file must land in the moved one, which is
  // still the directory that was opened.
  const SavedRect saved = save_rect(kWorkFile, Rect{0, 0, 1, 1});
  EXPECT_TRUE(saved.written);
  EXPECT_EQ(test::entries(runtime_ + "/moved"), std::vector<std::string>{kWorkFile}) << "written where it was made";
  remove_scratch_directory();
  for (const char* name : {kWorkFile, kRegionFile, kPromptBackgroundFile}) {
    EXPECT_EQ(test::read_file(victim + "/" + name), Bytes{7}) << name << " written or removed through the link";
  }
  // The link and the moved directory are cleared away by hand, so that the rmdir of runtime_ in
  // TearDown finds it empty. A name that is already gone does no harm.
  unlink(dir.c_str());
  unlink((runtime_ + "/moved/" + kWorkFile).c_str());
  rmdir((runtime_ + "/moved").c_str());
}

TEST_F(ScratchDirectoryTest, RemovedWhenTheProcessEnds) {
  // By exit, and by each of the signals that end the session, in a child.
  struct Case {
    const char* how;
    int signal;  // 0: exit
  };
  for (const Case c : {Case{"exit", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}, Case{"SIGHUP", SIGHUP}}) {
    // No scratch directory exists at this point, so the child makes its own and is the one that
    // has to remove it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::start_memory_screen();
      save_rect(kWorkFile, Rect{0, 0, 9, 9});
      save_rect(kRegionFile, Rect{0, 0, 9, 9});
      // Makes sure that there is something to remove; otherwise an empty runtime_ at the end would
      // prove nothing.
      if (test::entries(scratch_directory()).size() != 2) _exit(3);
      // std::exit runs the handlers registered for the end of the process, which _exit would skip.
      if (c.signal == 0) std::exit(0);
      raise(c.signal);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.signal == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.how;
    } else {
      // Cleaning up must not swallow the signal: the parent still has to see a child ended by it.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.how << ": ends as before";
    }
    EXPECT_TRUE(test::entries(runtime_).empty()) << c.how;
  }
}

TEST_F(ScratchFileTest, PixelsComeBackFromMemoryWhateverBecomesOfTheFile) {
  // The file may be replaced, cut short, removed, a symbolic link or a
  // directory: none of it reaches the screen.
  test::start_memory_screen();
  const Rect r{10, 10, 12, 12};
  setfillstyle(SOLID_FILL, LIGHTGREEN);
  bar(10, 10, 12, 12);
  const std::string dir = scratch_directory();
  ASSERT_FALSE(dir.empty());
  const std::string outside = test::make_temp_dir() + "/target";
  test::write_file(outside, {9});

  const SavedRect replaced = save_rect(kRegionFile, r);
  test::write_file(dir + "/other", Bytes(9, 4));
  // rename puts a different file of nine other bytes under the saved name, so reading the file
  // back would give the wrong colour.
  ASSERT_EQ(rename((dir + "/other").c_str(), replaced.file.c_str()), 0);
  const SavedRect truncated = save_rect(kWorkFile, r);
  test::write_file(truncated.file, {1, 2});
  const SavedRect removed = save_rect(kPromptBackgroundFile, r);
  unlink(removed.file.c_str());

  // The name is free again after the unlink above. It is used for three saves in all, and each
  // SavedRect must keep its own pixels though they share the file name.
  ASSERT_EQ(symlink(outside.c_str(), (dir + "/" + kPromptBackgroundFile).c_str()), 0);
  const SavedRect linked = save_rect(kPromptBackgroundFile, r);
  // A save that cannot write its file reports it here and still holds the pixels, as the loop
  // below shows.
  EXPECT_FALSE(linked.written);
  EXPECT_EQ(test::read_file(outside), (Bytes{9})) << "a link is not written through";
  unlink(linked.file.c_str());
  // A directory under the name cannot be opened for writing, so this save fails in another way
  // than the link did.
  ASSERT_EQ(mkdir(linked.file.c_str(), 0700), 0);
  const SavedRect refused = save_rect(kPromptBackgroundFile, r);
  EXPECT_FALSE(refused.written);
  rmdir(refused.file.c_str());

  for (const SavedRect* s : {&replaced, &truncated, &removed, &linked, &refused}) {
    setfillstyle(SOLID_FILL, YELLOW);
    // The whole area is painted over before each restore, so that pixels put back by the round
    // before cannot pass for this one's.
    bar(0, 0, 20, 20);
    restore_rect(*s);
    for (int x = 10; x <= 12; ++x)
      for (int y = 10; y <= 12; ++y) EXPECT_EQ(getpixel(x, y), LIGHTGREEN) << s->file << " " << x << "," << y;
  }
}

}  // namespace
}  // namespace paint16
