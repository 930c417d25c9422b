// The real paint16 window on a virtual X display: Xvfb serves the display,
// xdotool works the mouse and the keyboard, xwd reads back what the window
// shows. Shared by the window tests and the window benchmark, so it reports
// failures as values and knows nothing of a test framework.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace paint16::test {

// The full path of an executable on PATH, empty when there is none.
std::string find_program(const std::string& name);

// The X tools the window tests need (Xvfb, xdotool, xwd) and `more`,
// those of them that are not installed, comma-separated; empty when all are.
std::string missing_tools(std::initializer_list<const char*> more = {});

// Skips a GoogleTest test where the X tools, and any named, are missing;
// under CI, where they must be installed, fails it instead.
#define PAINT16_REQUIRE_X_TOOLS(...)                                                       \
  do {                                                                                     \
    const std::string missing_x_tools = ::paint16::test::missing_tools({__VA_ARGS__});     \
    if (!missing_x_tools.empty()) {                                                        \
      if (std::getenv("CI") != nullptr) FAIL() << "not installed: " << missing_x_tools;    \
      GTEST_SKIP() << "not installed: " << missing_x_tools;                                \
    }                                                                                      \
  } while (false)

// Bytes of a file as text, empty when it cannot be read.
std::string file_text(const std::string& path);

// How to start a child process.
struct Spawn {
  std::vector<std::string> argv;
  std::vector<std::string> env;  // NAME=VALUE entries added to ours
  std::string workdir;           // empty: ours
  std::string stderr_path;       // empty: /dev/null
  int stdout_fd = -1;            // -1: /dev/null
  int keep_fd = -1;              // a descriptor the child keeps
};

// Starts the child; its process id.
pid_t spawn(const Spawn& s);

// The exit status, or -1 when the child did not end in time (it is killed then).
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit);

// An Xvfb server on a display number it picks itself among the free ones.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", empty when the server did not start.
  const std::string& name() const { return name_; }

  // Ends the server with `signal`, as a logout or a crash would, and waits for it.
  void stop(int signal);
  // The server's process, for a signal that does not end it (SIGSTOP, SIGCONT).
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A program on the display, run to completion; its standard output. argv[0]
// is looked up on PATH; *status gets its exit status (-1 when it hung).
std::string run_x_tool(const VirtualDisplay& display, std::vector<std::string> argv, int* status = nullptr);

// What a window showed.
struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // palette indices, row-major
  std::string error;                 // empty when the dump was read
};

// An X window dump (ZPixmap, TrueColor, 24 or 32 bits a pixel) turned back into palette indices.
Capture parse_xwd(const std::string& dump);

// Which paint16 runs in a WindowSession, and with what in its environment.
struct WindowProgram {
  std::string binary = PAINT16_BINARY;  // the one this was built with
  std::vector<std::string> env;         // NAME=VALUE entries added
};

// paint16 in its window on the virtual display, at scale 1 unless `args` says otherwise.
class WindowSession {
 public:
  WindowSession(const VirtualDisplay& display, const std::string& workdir, std::vector<std::string> args,
                const WindowProgram& program = {});
  ~WindowSession();  // kills the program if it still runs
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& window() const { return window_; }

  // Waits until the window shows exactly `expected`, looking every `pause`;
  // false after a while, with the last capture in *seen.
  bool wait_for_pixels(const std::vector<std::uint8_t>& expected, Capture* seen,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(50));
  // Waits until `shows` holds for what the window shows; false after a while,
  // with the last capture in *seen.
  bool wait_until(const std::function<bool(const Capture&)>& shows, Capture* seen,
                  std::chrono::milliseconds pause = std::chrono::milliseconds(50));

  // What the window shows now.
  Capture capture();

  // Runs one xdotool command line ("W" stands for the window); whether it succeeded.
  [[nodiscard]] bool xdotool(std::vector<std::string> commands);

  // Moves to (x, y) in the window and clicks the left button there; whether xdotool succeeded.
  [[nodiscard]] bool click(int x, int y);

  // Waits for the program to end; its exit status, -1 when it had to be killed.
  int wait_for_exit(std::chrono::milliseconds limit = std::chrono::seconds(20));

  // What the program has printed on standard error so far.
  std::string stderr_text() const { return file_text(stderr_path_); }

 private:
  const VirtualDisplay& display_;
  std::string stderr_path_;
  pid_t pid_ = -1;
  std::string window_;
};

// The window's title once it is `expected`, or the last one seen after ten seconds.
std::string title_once(const VirtualDisplay& display, WindowSession& session, const std::string& expected);

// xdotool steps that move to (x0 + dx * i, y0 + dy * i) for i = 1..steps, each after `pause` seconds.
std::vector<std::string> moves_along(int x0, int y0, int dx, int dy, int steps, const char* pause);

// Processor time (user and system) the process has used so far, in seconds; -1 when unknown.
double cpu_seconds(pid_t pid);

// The frame count of the line `--stats` prints at exit, -1 when there is none.
long frames_presented(const std::string& stderr_text);

}  // namespace paint16::test
