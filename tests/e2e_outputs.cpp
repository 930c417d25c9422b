// The files the user names for output, through the real program: --export,
// --import, --screenshot, `shot`, --timelapse and --record each write
// through a link to its target, refuse a directory with status 2, and leave
// the earlier file until the new one is complete; a closed pipe or a file
// that takes no data is a failed write with a message and status 2.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// In a forked child: becomes paint16 with `args`, given a minute to end.
[[noreturn]] void exec_paint16(const std::vector<std::string>& args) {
  alarm(60);
  std::vector<std::string> copy = args;
  std::vector<char*> argv{const_cast<char*>(PAINT16_BINARY)};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(PAINT16_BINARY, argv.data());
  _exit(127);
}

// The exit status of `child`, or 128 + the signal that ended it.
int wait_status(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs paint16 in `dir` as run_paint16 does, with standard output a pipe
// whose reader is gone, SIGPIPE at its default, and `runtime` as
// $XDG_RUNTIME_DIR for the scratch directory.
int run_into_closed_pipe(const std::vector<std::string>& args, const std::string& dir, const std::string& runtime,
                         std::string* err) {
  const pid_t child = fork();
  if (child == 0) {
    int fds[2];
    if (pipe(fds) != 0) _exit(126);
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    const int e = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(e, STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    signal(SIGPIPE, SIG_DFL);
    exec_paint16(args);
  }
  const int status = wait_status(child);
  const Bytes text = test::read_file(dir + "/stderr.txt");
  *err = std::string(text.begin(), text.end());
  return status;
}

TEST(OutputsE2E, AClosedPipeIsAFailedWriteWithStatusTwo) {
  // The Save prompt makes the scratch directory first, which must go too.
  const std::string open_prompt = test::press_release(220, 30);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string script;
  };
  const Case cases[] = {
      {"--screenshot -", {"--replay", "s.replay", "--screenshot", "-"}, open_prompt},
      {"shot -", {"--replay", "s.replay"}, open_prompt + "shot -\n" + test::key_codes("q")},
      {"--record -", {"--record", "-"}, ""},
  };
  for (const Case& c : cases) {
    const std::string dir = test::make_temp_dir();
    const std::string runtime = test::make_temp_dir();
    test::write_file(dir + "/s.replay", Bytes(c.script.begin(), c.script.end()));
    std::string err;
    EXPECT_EQ(run_into_closed_pipe(c.args, dir, runtime, &err), 2) << c.what << ": 141 is death by SIGPIPE";
    EXPECT_NE(err.find("cannot write -: Broken pipe"), std::string::npos) << c.what << ": " << err;
    EXPECT_TRUE(test::entries(runtime).empty()) << c.what << ": the scratch directory was left";
  }
}

// Runs paint16 in `dir` with standard output and descriptor 3 opened for
// appending to `out` and `three`, as a shell's `>>out 3>>three` does.
int run_appending(const std::vector<std::string>& args, const std::string& dir, const std::string& out,
                  const std::string& three) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int o = open(out.c_str(), O_WRONLY | O_APPEND);
    const int t = open(three.c_str(), O_WRONLY | O_APPEND);
    if (o < 0 || t < 0 || dup2(o, STDOUT_FILENO) < 0 || dup2(t, 3) != 3) _exit(126);
    exec_paint16(args);
  }
  return wait_status(child);
}

TEST(OutputsE2E, APathNamingADescriptorAppendsWhereTheShellOpenedIt) {
  const Bytes log{'L', 'O', 'G', '\n'};
  for (const char* path : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/3", "/dev/fd/3"}) {
    for (const Writer& w : writers()) {
      if (std::string(w.what) == "shot") continue;  // names its file in the script
      const std::string dir = prepared_dir();
      test::write_file(dir + "/log", log);
      test::write_file(dir + "/log3", log);
      std::vector<std::string> args = w.args;
      args.back() = path;
      EXPECT_EQ(run_appending(args, dir, "log", "log3"), 0) << w.what << " " << path;
      const bool three = std::string(path).ends_with("3");
      const Bytes got = test::read_file(dir + (three ? "/log3" : "/log"));
      EXPECT_EQ(front(got, log.size()), log) << w.what << " " << path << ": what the shell had written went";
      EXPECT_EQ(Bytes(got.begin() + static_cast<long>(std::min(got.size(), log.size())),
                      got.begin() + static_cast<long>(std::min(got.size(), log.size() + w.starts_with.size()))),
                w.starts_with)
          << w.what << " " << path;
      EXPECT_EQ(test::read_file(dir + (three ? "/log" : "/log3")), log) << w.what << " " << path;
    }
  }
}

TEST(OutputsE2E, ARecordingThatTakesNoDataFailsBeforeTheWindowOpens) {
  const std::string dir = test::make_temp_dir();
  // Were the window tried, this driver would fail it with another message.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string err;
  const int status = test::run_paint16({"--record", "/dev/full"}, dir, &err);
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find("cannot write /dev/full: No space left on device"), std::string::npos) << err;
  EXPECT_EQ(err.find("window"), std::string::npos) << err;
}

TEST(OutputsE2E, AnUntrustedNameIsQuotedInItsMessage) {
  // A terminal's title escape and 4 KB of name, from a script.
  const std::string name = "no/such/\x1b]0;owned\x07" + std::string(4000, 'a');
  const std::string script = "shot " + name + "\n";
  const std::string dir = test::make_temp_dir();
  test::write_file(dir + "/s.replay", Bytes(script.begin(), script.end()));
  std::string err;
  EXPECT_EQ(test::run_paint16({"--replay", "s.replay"}, dir, &err), 2);
  EXPECT_NE(err.find("cannot write 'no/such/\\x1B]0;owned\\x07aaa"), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << "the escape reached the terminal";
  EXPECT_LT(err.size(), 200u) << err;
}

}  // namespace
}  // namespace paint16
