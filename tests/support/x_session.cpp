/*
 * Child processes do the work here: spawn() forks and executes one, wait_for_exit() reaps it
 * within a limit, and run_x_tool() joins the two with a pipe to collect a tool's output.
 * VirtualDisplay keeps a server running for its own lifetime, and its name goes into the
 * environment of the programs started on it. WindowSession starts paint16, then dumps its window
 * through run_x_tool() and parse_xwd() until a condition holds. That waiting also finds the window
 * id, so a wait must come before clicks, keys or a direct capture. A session holds a reference to
 * its display, which must outlive it.
 */
#include "support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/graphics.h"

// POSIX leaves this declaration to the program; spawn() copies the inherited environment from it.
extern char** environ;

namespace paint16::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The casts to unsigned char keep bytes of 0x80 and above from being sign-extended into the higher
// bytes. The caller must have checked that four bytes exist at `at`.
std::uint32_t big_endian32(const std::string& d, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(d[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(d[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(d[at + 2])} << 8) | static_cast<unsigned char>(d[at + 3]);
}

// Moves the masked bits down to bit 0: pixel 0x12ab34 with mask 0xff00 gives 0xab. The value is
// not scaled, so it matches the palette only where the masks are as wide as the palette's
// components.
int channel(std::uint32_t pixel, std::uint32_t mask) {
  // Without a set bit the loop below would have nothing to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  return static_cast<int>((pixel & mask) >> shift);
}

}  // namespace

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string missing_tools(std::initializer_list<const char*> more) {
  std::string missing;
  const auto check = [&](const char* tool) {
    if (find_program(tool).empty()) missing += std::string(missing.empty() ? "" : ", ") + tool;
  };
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) check(tool);
  for (const char* tool : more) check(tool);
  return missing;
}

std::string file_text(const std::string& path) {
  // Reading to the end of the stream needs no file size, which matters for /proc files: they
  // report a size of 0.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

pid_t spawn(const Spawn& s) {
  std::vector<std::string> env_strings = s.env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& added : s.env) {
      // Compares the name together with its "=", so an added "DISPLAY=:5" replaces "DISPLAY=:0"
      // but not "DISPLAY2=x".
      if (entry.compare(0, added.find('=') + 1, added, 0, added.find('=') + 1) == 0) replaced = true;
    }
    if (!replaced) env_strings.push_back(entry);
  }
  // These arrays point into env_strings and args, which must not change from here on. Everything
  // that allocates is done before fork(), because the child of a threaded process may call only
  // async-signal-safe functions until it executes the program.
  std::vector<char*> envp, argv;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = s.argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  // The parent leaves here, also with the -1 of a failed fork.
  if (pid != 0) return pid;
  // _exit() skips the exit handlers and stdio buffers the child shares with its parent, which
  // would otherwise run or be flushed twice.
  if (!s.workdir.empty() && chdir(s.workdir.c_str()) != 0) _exit(126);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(s.stdout_fd >= 0 ? s.stdout_fd : null_fd, 1);
  const int err_fd = s.stderr_path.empty() ? null_fd : open(s.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  // Runs after the dup2() calls, since it closes their sources too. A pipe end left open in the
  // child would keep the reader of that pipe from seeing its end.
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != s.keep_fd) close(fd);
  }
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  // A child ended by a signal gives 128 plus its number, as in a shell: SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return;
  Spawn xvfb;
  // With -displayfd the server writes its display number and a newline to the pipe once it is
  // ready. -noreset keeps it from resetting whenever its last client leaves, as short-lived tools
  // do.
  xvfb.argv = {find_program("Xvfb"), "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset"};
  xvfb.keep_fd = fds[1];
  pid_ = spawn(xvfb);
  // Only the server may hold the write end now; then its death shows as end of file and the loop
  // stops before the deadline.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + 10s;
  while (Clock::now() < deadline && poll(&p, 1, 100) >= 0) {
    char c = 0;
    // A poll that timed out has no events set; go round again to check the deadline.
    if ((p.revents & (POLLIN | POLLHUP)) == 0) continue;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { stop(SIGTERM); }

void VirtualDisplay::stop(int signal) {
  // Makes a second call harmless, so the destructor may follow an explicit stop().
  if (pid_ <= 0) return;
  kill(pid_, signal);
  test::wait_for_exit(pid_, 5s);
  pid_ = -1;
}

std::string run_x_tool(const VirtualDisplay& display, std::vector<std::string> argv, int* status) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  // execve() does not search PATH, so the full path is needed.
  argv[0] = find_program(argv[0]);
  Spawn tool;
  tool.argv = argv;
  tool.env = {"DISPLAY=" + display.name()};
  tool.stdout_fd = fds[1];
  const pid_t pid = spawn(tool);
  close(fds[1]);
  std::string out;
  char buf[65536];
  // The output is drained before waiting: a window dump is larger than a pipe holds, and a tool
  // blocked on writing would never exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  const int code = test::wait_for_exit(pid, 30s);
  if (status != nullptr) *status = code;
  return out;
}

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
  // header_size includes the window name stored after the fixed fields, and each colour entry
  // takes 12 bytes: a header of 104 with 256 colours puts the pixels at 104 + 3072 = 3176.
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
      // Rows are bytes_per_line apart, which may exceed width * bytes because of padding.
      const std::size_t at = data + std::size_t{y} * bytes_per_line + x * bytes;
      std::uint32_t pixel = 0;
      for (std::size_t k = 0; k < bytes; ++k) {
        const std::uint32_t b = static_cast<unsigned char>(d[at + k]);
        // With byte order 0 the bytes 33 22 11 make 0x112233; otherwise the first byte is the
        // highest.
        pixel |= byte_order == 0 ? b << (8 * k) : b << (8 * (bytes - 1 - k));
      }
      const int r = channel(pixel, red), g = channel(pixel, green), b = channel(pixel, blue);
      int index = -1;
      for (std::size_t i = 0; i < kPalette.size(); ++i) {
        if (kPalette[i].r == r && kPalette[i].g == g && kPalette[i].b == b) index = static_cast<int>(i);
      }
      // Only exact colours count. The capture then has its size set but its pixels only partly
      // filled, so callers must check `error` first.
      if (index < 0) {
        c.error = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is no palette colour";
        return c;
      }
      c.pixels[std::size_t{y} * width + x] = static_cast<std::uint8_t>(index);
    }
  }
  return c;
}

WindowSession::WindowSession(const VirtualDisplay& display, const std::string& workdir,
                             std::vector<std::string> args, const WindowProgram& program_options)
    : display_(display), stderr_path_(workdir + "/window-stderr.txt") {
  // Scale 1 makes one window pixel one picture pixel, as comparisons with palette indices need.
  std::vector<std::string> argv = {program_options.binary, "--scale", "1"};
  argv.insert(argv.end(), args.begin(), args.end());
  Spawn program;
  program.argv = argv;
  program.env = {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"};
  program.env.insert(program.env.end(), program_options.env.begin(), program_options.env.end());
  program.workdir = workdir;
  program.stderr_path = stderr_path_;
  pid_ = spawn(program);
}

WindowSession::~WindowSession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool WindowSession::wait_for_pixels(const std::vector<std::uint8_t>& expected, Capture* seen,
                                    std::chrono::milliseconds pause) {
  return wait_until([&](const Capture& c) { return c.pixels == expected; }, seen, pause);
}

bool WindowSession::wait_until(const std::function<bool(const Capture&)>& shows, Capture* seen,
                               std::chrono::milliseconds pause) {
  const auto deadline = Clock::now() + 20s;
  while (Clock::now() < deadline) {
    // The window appears some time after the program starts, so the search is repeated until it
    // prints an id; that first id is then kept.
    if (window_.empty()) {
      std::istringstream ids(run_x_tool(display_, {"xdotool", "search", "--pid", std::to_string(pid_)}));
      ids >> window_;
    }
    if (!window_.empty()) {
      *seen = capture();
      if (seen->error.empty() && shows(*seen)) return true;
    }
    std::this_thread::sleep_for(pause);
  }
  return false;
}

Capture WindowSession::capture() { return parse_xwd(run_x_tool(display_, {"xwd", "-id", window_, "-silent"})); }

bool WindowSession::xdotool(std::vector<std::string> commands) {
  for (std::string& c : commands) {
    if (c == "W") c = window_;
  }
  commands.insert(commands.begin(), "xdotool");
  int status = 0;
  run_x_tool(display_, commands, &status);
  return status == 0;
}

bool WindowSession::click(int x, int y) {
  return xdotool({"mousemove", "--window", "W", std::to_string(x), std::to_string(y), "click", "1"});
}

int WindowSession::wait_for_exit(std::chrono::milliseconds limit) {
  // The qualifier is needed because the member of the same name hides the free function.
  const int status = test::wait_for_exit(pid_, limit);
  // The process is reaped and its id may be reused, so the destructor must not signal it.
  pid_ = -1;
  return status;
}

std::string title_once(const VirtualDisplay& display, WindowSession& session, const std::string& expected) {
  std::string title;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < deadline;) {
    title = run_x_tool(display, {"xdotool", "getwindowname", session.window()});
    // xdotool ends the title with a newline that `expected` lacks.
    if (!title.empty() && title.back() == '\n') title.pop_back();
    if (title == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return title;
}

std::vector<std::string> moves_along(int x0, int y0, int dx, int dy, int steps, const char* pause) {
  std::vector<std::string> c;
  // Starts at 1, so the start point is left out: from (10, 20) by (5, 0) in 3 steps gives x = 15,
  // 20, 25.
  for (int i = 1; i <= steps; ++i) {
    c.insert(c.end(), {"sleep", pause, "mousemove", "--window", "W", std::to_string(x0 + dx * i),
                       std::to_string(y0 + dy * i)});
  }
  return c;
}

double cpu_seconds(pid_t pid) {
  const std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
  // The program name may itself contain spaces and parentheses, so the fields are counted from the
  // last ")".
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(name_end + 1));
  std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
  // f[0] is field 3, so f[11] and f[12] are fields 14 and 15. With 100 ticks a second, 150 + 50
  // ticks give 2.0.
  if (f.size() < 13) return -1;
  // After the name come the state (field 3) ... utime (14) and stime (15).
  return static_cast<double>(std::stoll(f[11]) + std::stoll(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long frames_presented(const std::string& stderr_text) {
  std::smatch m;
  static const std::regex stats(R"((\d+) frames presented)");
  return std::regex_search(stderr_text, m, stats) ? std::stol(m[1]) : -1;
}

}  // namespace paint16::test
