// The real window on a virtual X display: xdotool works the mouse and the
// keyboard, xwd reads back what the window shows, and a recording of the
// session replayed headless must give the very same screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "support/replay_run.h"

extern char** environ;

namespace paint16 {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Window coordinates at scale 1 of things on the start-up screen.
constexpr int kExitX = 580, kExitY = 30;
constexpr int kLineToolX = 55, kLineToolY = 55;
constexpr int kTextToolX = 25, kTextToolY = 205;

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string missing_tools() {
  std::string missing;
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (find_program(tool).empty()) missing += std::string(missing.empty() ? "" : ", ") + tool;
  }
  return missing;
}

// Skips the test where the X tools are not installed; on CI they must be.
#define REQUIRE_X_TOOLS()                                                              \
  do {                                                                                 \
    const std::string missing = missing_tools();                                       \
    if (!missing.empty()) {                                                            \
      if (std::getenv("CI") != nullptr) FAIL() << "not installed: " << missing;        \
      GTEST_SKIP() << "not installed: " << missing;                                    \
    }                                                                                  \
  } while (0)

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Spawn {
  std::vector<std::string> argv;
  std::vector<std::string> env;  // NAME=VALUE entries added to ours
  std::string workdir;           // empty: ours
  std::string stderr_path;       // empty: /dev/null
  int stdout_fd = -1;            // -1: /dev/null
  int keep_fd = -1;              // a descriptor the child keeps
};

pid_t spawn(const Spawn& s) {
  std::vector<std::string> env_strings = s.env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& added : s.env) {
      if (entry.compare(0, added.find('=') + 1, added, 0, added.find('=') + 1) == 0) replaced = true;
    }
    if (!replaced) env_strings.push_back(entry);
  }
  std::vector<char*> envp, argv;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = s.argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!s.workdir.empty() && chdir(s.workdir.c_str()) != 0) _exit(126);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(s.stdout_fd >= 0 ? s.stdout_fd : null_fd, 1);
  const int err_fd = s.stderr_path.empty() ? null_fd : open(s.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != s.keep_fd) close(fd);
  }
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// The exit status, or -1 when the child did not end in time (it is killed then).
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// An Xvfb server on a display number it picks itself among the free ones.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    Spawn xvfb;
    xvfb.argv = {find_program("Xvfb"), "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp"};
    xvfb.keep_fd = fds[1];
    pid_ = spawn(xvfb);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline && poll(&p, 1, 100) >= 0) {
      char c = 0;
      if ((p.revents & (POLLIN | POLLHUP)) == 0) continue;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      wait_for_exit(pid_, 5s);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A program on the display, run to completion; its standard output.
std::string run_x_tool(const VirtualDisplay& display, std::vector<std::string> argv, int* status = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  argv[0] = find_program(argv[0]);
  Spawn tool;
  tool.argv = argv;
  tool.env = {"DISPLAY=" + display.name()};
  tool.stdout_fd = fds[1];
  const pid_t pid = spawn(tool);
  close(fds[1]);
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  const int code = wait_for_exit(pid, 30s);
  if (status != nullptr) *status = code;
  return out;
}

struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // palette indices
  std::string error;
};

std::uint32_t big_endian32(const std::string& d, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(d[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(d[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(d[at + 2])} << 8) | static_cast<unsigned char>(d[at + 3]);
}

int channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  return static_cast<int>((pixel & mask) >> shift);
}

// An X window dump (ZPixmap, TrueColor, 24 or 32 bits a pixel) turned back into palette indices.
Capture parse_xwd(const std::string& d) {
  Capture c;
  constexpr std::size_t kHeaderFields = 25;
  if (d.size() < kHeaderFields * 4) {
    c.error = "short window dump";
    return c;
  }
  std::uint32_t h[kHeaderFields];
  for (std::size_t i = 0; i < kHeaderFields; ++i) h[i] = big_endian32(d, i * 4);
  const std::uint32_t header_size = h[0], format = h[2], width = h[4], height = h[5], byte_order = h[7],
                      bits_per_pixel = h[11], bytes_per_line = h[12], red = h[14], green = h[15],
                      blue = h[16], colours = h[19];
  if (format != 2 || (bits_per_pixel != 32 && bits_per_pixel != 24)) {
    c.error = "unexpected dump format " + std::to_string(format) + "/" + std::to_string(bits_per_pixel);
    return c;
  }
  const std::size_t data = header_size + std::size_t{colours} * 12;
  if (d.size() < data + std::size_t{bytes_per_line} * height) {
    c.error = "truncated window dump";
    return c;
  }
  c.width = static_cast<int>(width);
  c.height = static_cast<int>(height);
  c.pixels.resize(std::size_t{width} * height);
  const std::size_t bytes = bits_per_pixel / 8;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = data + std::size_t{y} * bytes_per_line + x * bytes;
      std::uint32_t pixel = 0;
      for (std::size_t k = 0; k < bytes; ++k) {
        const std::uint32_t b = static_cast<unsigned char>(d[at + k]);
        pixel |= byte_order == 0 ? b << (8 * k) : b << (8 * (bytes - 1 - k));
      }
      const int r = channel(pixel, red), g = channel(pixel, green), b = channel(pixel, blue);
      int index = -1;
      for (std::size_t i = 0; i < kPalette.size(); ++i) {
        if (kPalette[i].r == r && kPalette[i].g == g && kPalette[i].b == b) index = static_cast<int>(i);
      }
      if (index < 0) {
        c.error = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is no palette colour";
        return c;
      }
      c.pixels[std::size_t{y} * width + x] = static_cast<std::uint8_t>(index);
    }
  }
  return c;
}

// paint16 in its window on the virtual display, at scale 1.
class WindowSession {
 public:
  WindowSession(const VirtualDisplay& display, const std::string& workdir, std::vector<std::string> args)
      : display_(display), stderr_path_(workdir + "/window-stderr.txt") {
    std::vector<std::string> argv = {PAINT16_BINARY, "--scale", "1"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The software renderer keeps the test off the GL driver: what xwd reads
    // back is exactly what was drawn.
    Spawn program;
    program.argv = argv;
    program.env = {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                   "SDL_FRAMEBUFFER_ACCELERATION=0"};
    program.workdir = workdir;
    program.stderr_path = stderr_path_;
    pid_ = spawn(program);
  }
  ~WindowSession() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  const std::string& window() const { return window_; }

  // Waits until the window shows `expected`; false (with what it shows) after a while.
  bool wait_for_screen(const test::Screen& expected, Capture* seen) { return wait_for_pixels(expected.pixels, seen); }

  bool wait_for_pixels(const std::vector<std::uint8_t>& expected, Capture* seen) {
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
      if (window_.empty()) {
        std::istringstream ids(run_x_tool(display_, {"xdotool", "search", "--name", "^paint16$"}));
        ids >> window_;
      }
      if (!window_.empty()) {
        *seen = capture();
        if (seen->error.empty() && seen->pixels == expected) return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  Capture capture() { return parse_xwd(run_x_tool(display_, {"xwd", "-id", window_, "-silent"})); }

  // Runs one xdotool command line; "W" stands for the window.
  void xdotool(std::vector<std::string> commands) {
    for (std::string& c : commands) {
      if (c == "W") c = window_;
    }
    commands.insert(commands.begin(), "xdotool");
    int status = 0;
    run_x_tool(display_, commands, &status);
    EXPECT_EQ(status, 0) << "xdotool failed";
  }

  // Moves to (x, y) in the window and clicks the left button there.
  void click(int x, int y) {
    xdotool({"mousemove", "--window", "W", std::to_string(x), std::to_string(y), "click", "1"});
  }

  int wait_for_exit() {
    const int status = paint16::wait_for_exit(pid_, 20s);
    pid_ = -1;
    return status;
  }

  std::string stderr_text() const { return file_text(stderr_path_); }

 private:
  const VirtualDisplay& display_;
  std::string stderr_path_;
  pid_t pid_ = -1;
  std::string window_;
};

// xdotool steps that move to each point in turn with a pause between them.
std::vector<std::string> moves_along(int x0, int y0, int dx, int dy, int steps, const char* pause) {
  std::vector<std::string> c;
  for (int i = 1; i <= steps; ++i) {
    c.insert(c.end(), {"sleep", pause, "mousemove", "--window", "W", std::to_string(x0 + dx * i),
                       std::to_string(y0 + dy * i)});
  }
  return c;
}

// The screen as a width x height window shows it: enlarged by `scale`, centred, black around.
std::vector<std::uint8_t> letterboxed(const test::Screen& screen, int width, int height, int scale) {
  const int left = (width - 640 * scale) / 2, top = (height - 480 * scale) / 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height, BLACK);
  for (int y = 0; y < 480 * scale; ++y) {
    for (int x = 0; x < 640 * scale; ++x) {
      out[static_cast<std::size_t>(top + y) * width + left + x] = static_cast<std::uint8_t>(screen.at(x / scale, y / scale));
    }
  }
  return out;
}

int at(const std::vector<std::uint8_t>& pixels, int x, int y) { return pixels[static_cast<std::size_t>(y) * 640 + x]; }

// Processor time (user and system) the process has used so far.
double cpu_seconds(pid_t pid) {
  const std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
  if (f.size() < 13) return -1;
  // After the name come the state (field 3) ... utime (14) and stime (15).
  return static_cast<double>(std::stoll(f[11]) + std::stoll(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long frames_presented(const std::string& stderr_text) {
  std::smatch m;
  static const std::regex stats(R"((\d+) frames presented)");
  return std::regex_search(stderr_text, m, stats) ? std::stol(m[1]) : -1;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_X_TOOLS();
    ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start";
    startup_ = test::run_replay("").screen;
    ASSERT_FALSE(startup_.empty());
    workdir_ = test::make_temp_dir();
  }

  // The screen the window shows once it has started, or a failure.
  void expect_started(WindowSession& session) {
    Capture seen;
    ASSERT_TRUE(session.wait_for_screen(startup_, &seen))
        << "the window never showed the start-up screen: " << (seen.error.empty() ? "other pixels" : seen.error)
        << " " << seen.width << "x" << seen.height << "\n" << session.stderr_text();
  }

  // The recorded session, replayed headless, ends as the window did and shows what it showed.
  void expect_replay_matches(const std::string& script_path, const Capture& shown, int status = 1) {
    const test::ReplayResult replay = test::run_replay(file_text(script_path));
    EXPECT_EQ(replay.status, status) << replay.stderr_text;
    ASSERT_FALSE(replay.screen.empty());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) differing += shown.pixels[i] != replay.screen.pixels[i];
    EXPECT_EQ(differing, 0u) << "pixels differ between the window and the replay of " << script_path;
  }

  VirtualDisplay display_;
  test::Screen startup_;
  std::string workdir_;
};

TEST_F(WindowTest, PencilStrokeIsDrawnRecordedAndReplayedToTheSameScreen) {
  const std::string script = workdir_ + "/session.txt";
  WindowSession session(display_, workdir_, {"--record", script});
  expect_started(session);

  // A stroke from (150,150) to (300,225), the pencil being the tool at start-up.
  std::vector<std::string> stroke = {"mousemove", "--window", "W", "150", "150", "mousedown", "1"};
  const std::vector<std::string> moves = moves_along(150, 150, 10, 5, 15, "0.02");
  stroke.insert(stroke.end(), moves.begin(), moves.end());
  stroke.insert(stroke.end(), {"sleep", "0.05", "mouseup", "1"});
  session.xdotool(stroke);
  std::this_thread::sleep_for(500ms);
  const Capture shown = session.capture();
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  for (const auto& [x, y] : {std::pair{150, 150}, {220, 185}, {300, 225}}) {
    EXPECT_EQ(startup_.at(x, y), WHITE);
    EXPECT_EQ(at(shown.pixels, x, y), BLACK) << "no stroke at " << x << "," << y;
  }
  EXPECT_EQ(at(shown.pixels, 150, 200), WHITE);

  session.click(kExitX, kExitY);
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string errors = session.stderr_text();
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;

  const std::string recorded = file_text(script);
  EXPECT_NE(recorded.find("mouse 150 150 1"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("mouse 580 30 1"), std::string::npos) << recorded;
  expect_replay_matches(script, shown);
}

TEST_F(WindowTest, TypedKeysAreBufferedAndReachTheTextToolWithTheirPcCodes) {
  const std::string script = workdir_ + "/keys.txt";
  WindowSession session(display_, workdir_, {"--record", script});
  expect_started(session);

  // Typed while the program only reads the mouse: a PC keeps the first 15.
  session.xdotool({"type", "--delay", "20", "abcdefghijklmnopqrst"});
  session.click(kTextToolX, kTextToolY);
  session.click(200, 100);
  // Letters as text, a function key as 0 and its scan code, Ctrl+B as 2, Enter as 13.
  session.xdotool({"type", "--delay", "20", "Hi"});
  session.xdotool({"key", "--delay", "20", "F1", "ctrl+b", "Home", "Return"});
  std::this_thread::sleep_for(500ms);
  const Capture shown = session.capture();
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  session.click(kExitX, kExitY);
  EXPECT_EQ(session.wait_for_exit(), 1);

  std::string keys;
  std::istringstream lines(file_text(script));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("key ", 0) == 0) keys += line.substr(4) + " ";
  }
  EXPECT_EQ(keys, "97 98 99 100 101 102 103 104 105 106 107 108 109 110 111 72 105 0 59 2 0 71 13 ");
  expect_replay_matches(script, shown);
}

TEST_F(WindowTest, ClosingEndsTheSessionAsExitDoesWithTheRecordingComplete) {
  const std::string script = workdir_ + "/closed.txt";
  WindowSession session(display_, workdir_, {"--record", script});
  expect_started(session);
  session.click(400, 300);
  std::this_thread::sleep_for(300ms);
  const Capture shown = session.capture();
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  EXPECT_EQ(at(shown.pixels, 400, 300), BLACK);
  // The session is asked to quit the way a desktop asks it (SDL turns this into a quit event).
  kill(session.pid(), SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 1);
  EXPECT_EQ(session.stderr_text().find("Sanitizer"), std::string::npos) << session.stderr_text();
  // The script holds the click; replayed, it runs out of input instead of choosing Exit.
  expect_replay_matches(script, shown, 0);
}

TEST_F(WindowTest, LargerWindowsShowWholeMultiplesLetterboxedAndMapThePointerBack) {
  const std::string script = workdir_ + "/scaled.txt";
  WindowSession session(display_, workdir_, {"--record", script, "--scale", "2"});
  Capture seen;
  ASSERT_TRUE(session.wait_for_pixels(letterboxed(startup_, 1280, 960, 2), &seen))
      << (seen.error.empty() ? "other pixels" : seen.error) << " " << seen.width << "x" << seen.height;

  // One pixel too narrow for twice the screen: back to a factor of 1, with
  // bars of 319 left, 320 right and 260 above and below.
  session.xdotool({"windowmove", "W", "0", "0", "windowsize", "W", "1279", "1000"});
  ASSERT_TRUE(session.wait_for_pixels(letterboxed(startup_, 1279, 1000, 1), &seen))
      << (seen.error.empty() ? "other pixels" : seen.error) << " " << seen.width << "x" << seen.height;

  // Screen pixel (200,150), then a click in the bar left of (0,150).
  session.click(319 + 200, 260 + 150);
  session.click(5, 260 + 150);
  session.click(319 + kExitX, 260 + kExitY);
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string recorded = file_text(script);
  EXPECT_NE(recorded.find("mouse 200 150 1"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("mouse 0 150 1"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("mouse 580 30 1"), std::string::npos) << recorded;
}

// Idle polling must cost next to nothing, and a drag must be shown smoothly.
TEST_F(WindowTest, IdleIsCheapAndADragIsShownAtTheDisplayRate) {
  long frames_without_drag = -1;
  {
    WindowSession session(display_, workdir_, {"--stats"});
    expect_started(session);
    session.click(kLineToolX, kLineToolY);
    session.click(kExitX, kExitY);
    EXPECT_EQ(session.wait_for_exit(), 1);
    frames_without_drag = frames_presented(session.stderr_text());
    ASSERT_GE(frames_without_drag, 1) << session.stderr_text();
    // Nothing changes on this screen: frames beyond the first are wasted work.
    EXPECT_LE(frames_without_drag, 3);
  }

  WindowSession session(display_, workdir_, {"--stats"});
  expect_started(session);
  const double cpu_before = cpu_seconds(session.pid());
  const auto wall_before = Clock::now();
  std::this_thread::sleep_for(3s);
  const double idle_share = (cpu_seconds(session.pid()) - cpu_before) /
                            std::chrono::duration<double>(Clock::now() - wall_before).count();
  EXPECT_LT(idle_share, 0.02) << "idle use of a core";

  session.click(kLineToolX, kLineToolY);
  // About 1.2 s of dragging the line's end, a move every 10 ms.
  std::vector<std::string> drag = {"mousemove", "--window", "W", "150", "150", "mousedown", "1"};
  const std::vector<std::string> moves = moves_along(150, 150, 3, 1, 120, "0.01");
  drag.insert(drag.end(), moves.begin(), moves.end());
  drag.insert(drag.end(), {"mouseup", "1"});
  session.xdotool(drag);
  session.click(kExitX, kExitY);
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string stats = session.stderr_text();
  const long frames = frames_presented(stats);
  EXPECT_GE(frames - frames_without_drag, 50) << stats;
}

}  // namespace
}  // namespace paint16
