// The real window on a virtual X display (1280x1024, 24 bits): what it costs
// to launch, to sit idle and to drag a line, measured from outside the
// program through /proc, and how soon the screen follows the pointer,
// measured as a user's eye would see it.
//
// Targets: first frame within 100 ms of the launch; idle resident memory
// 40 MB or less; 4 threads or fewer; idle at most 0.1% of a core; a 5 s line
// drag (a move every 10 ms) under 10% of a core at scale 1 and 15% at scale 2.
// Input to screen, at 120 and at 390 moves a second: median at most 1 ms,
// 99th percentile at most 4 ms; a 5 s pencil drag at most 2% of a core at
// 120 moves a second and 5% at 390.
//
// PAINT16_BENCH_BINARY names another paint16 to measure (an older build, for
// the figures before a change), PAINT16_BENCH_ENV adds NAME=VALUE entries to
// its environment (separated by spaces), e.g. SDL_RENDER_DRIVER=software.
//
// Counters:
//   first_frame_ms     launch to the first present, as the program reports it (median of the runs)
//   first_frame_seen_ms  launch to a capture that shows the start-up screen (median; the
//                      capture itself takes some milliseconds, and this is all an older
//                      build without the report gives)
//   rss_mb, threads    resident memory and threads after 1 s of waiting
//   idle_cpu_percent   the time it ran over 3 s of waiting, as a share of one core
//   drag_cpu_percent   the same over the drag
//   frames             frames presented during the drag (from --stats)
//   latency_mean_ms, latency_max_ms   from an input's arrival to its present (from --stats)
//
// The input-to-screen benchmark warps the pointer through the window with
// the button held (the pencil draws), and after each move takes the pixel
// under the pointer with XShmGetImage until it changes:
//   seen_median_ms, seen_p99_ms, seen_max_ms   warp to the changed pixel
//   unseen             moves whose pixel had not changed 50 ms after the warp
//   stats_median_ms, stats_p99_ms   the program's own figure (--stats), one sample an input
//   cpu_percent        the time the program ran over the drag, as a share of one core
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Xlib names its result type Status, as a macro: the program's own Status
// comes after it is undone.
#undef Status
#include "platform/png_io.h"
#include "support/x_session.h"

namespace {

using namespace paint16;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Window coordinates at scale 1 of things on the start-up screen.
constexpr int kExitX = 580, kExitY = 30;
constexpr int kLineToolX = 55, kLineToolY = 55;

constexpr auto kSettle = 1s;
constexpr auto kIdleWait = 3s;
constexpr int kDragMoves = 500;
constexpr const char* kDragPause = "0.01";  // seconds between moves
constexpr int kLaunchRuns = 5;

// A new empty directory under the system's temporary directory, empty on failure.
std::string make_work_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string name = std::string(base && *base ? base : "/tmp") + "/paint16-bench-window-XXXXXX";
  return mkdtemp(name.data()) != nullptr ? name : "";
}

test::WindowProgram program_under_test() {
  test::WindowProgram program;
  if (const char* binary = std::getenv("PAINT16_BENCH_BINARY"); binary != nullptr && *binary) program.binary = binary;
  if (const char* env = std::getenv("PAINT16_BENCH_ENV"); env != nullptr) {
    std::istringstream entries(env);
    for (std::string entry; entries >> entry;) program.env.push_back(entry);
  }
  return program;
}

// The start-up screen as palette indices, enlarged by `scale`; empty with a
// message in *error when it cannot be had.
std::vector<std::uint8_t> startup_screen(const std::string& workdir, int scale, std::string* error) {
  const std::string script = workdir + "/empty.txt", shot = workdir + "/startup.png";
  std::ofstream(script).close();
  test::Spawn replay;
  replay.argv = {PAINT16_BINARY, "--replay", script, "--screenshot", shot};
  replay.workdir = workdir;
  if (test::wait_for_exit(test::spawn(replay), 30s) != 0) {
    *error = "the headless start-up run failed";
    return {};
  }
  const Result<RgbImage> read = read_png(shot);
  if (!read) {
    *error = read.message();
    return {};
  }
  const RgbImage& image = *read;
  std::vector<std::uint8_t> pixels;
  pixels.reserve(image.pixels.size() * scale * scale);
  for (int y = 0; y < 480 * scale; ++y) {
    for (int x = 0; x < 640 * scale; ++x) {
      pixels.push_back(static_cast<std::uint8_t>(
          nearest_palette_index(image.pixels[static_cast<std::size_t>(y / scale) * 640 + x / scale])));
    }
  }
  return pixels;
}

// A field of /proc/PID/status ("VmRSS", "Threads"), -1 when there is none.
long proc_status(pid_t pid, const std::string& field) {
  std::istringstream lines(test::file_text("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// A figure from the --stats line ("123 frames presented"), -1 when absent.
double stats_figure(const std::string& stderr_text, const std::string& pattern) {
  std::smatch m;
  const std::regex re(pattern);
  return std::regex_search(stderr_text, m, re) ? std::stod(m[1]) : -1;
}

// The time the process's threads have run so far, in seconds, to the
// nanosecond (the scheduler's own count; /proc/PID/stat counts in 10 ms
// ticks, a third of the idle target over 3 s); -1 when unknown.
double cpu_seconds_precise(pid_t pid) {
  std::error_code failed;
  double total = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", failed)) {
    std::istringstream schedstat(test::file_text(task.path().string() + "/schedstat"));
    double ns = 0;
    if (schedstat >> ns) {
      total += ns / 1e9;
      any = true;
    }
  }
  return any && !failed ? total : -1;
}

// The CPU share of one core the process used while `work` ran; -1 when unknown.
template <typename Work>
double cpu_percent_during(pid_t pid, Work work) {
  const double before = cpu_seconds_precise(pid);
  const auto wall_before = Clock::now();
  if (!work()) return -1;
  const double after = cpu_seconds_precise(pid);
  if (before < 0 || after < 0) return -1;
  return 100.0 * (after - before) / std::chrono::duration<double>(Clock::now() - wall_before).count();
}

// Reports a failure and ends the benchmark when `ok` is false.
bool require(benchmark::State& state, bool ok, const std::string& message) {
  if (!ok) state.SkipWithError(message.c_str());
  return ok;
}

// Launches the window until its first frame shows, several times; the
// median time from the launch to the frame.
void BM_WindowLaunchToFirstFrame(benchmark::State& state) {
  if (!require(state, test::missing_tools().empty(), "not installed: " + test::missing_tools())) return;
  const test::VirtualDisplay display;
  const std::string workdir = make_work_dir();
  std::string error;
  const std::vector<std::uint8_t> startup = startup_screen(workdir, 1, &error);
  if (!require(state, !display.name().empty() && !startup.empty(), "no display or start-up screen: " + error)) return;
  std::vector<double> seen_ms, reported_ms;
  for (auto _ : state) {
    const auto launch = Clock::now();
    test::WindowSession session(display, workdir, {"--stats"}, program_under_test());
    test::Capture seen;
    if (!require(state, session.wait_for_pixels(startup, &seen, 1ms), "no start-up screen: " + seen.error)) break;
    const double elapsed = std::chrono::duration<double>(Clock::now() - launch).count();
    state.SetIterationTime(elapsed);
    seen_ms.push_back(1000 * elapsed);
    if (!require(state, session.click(kExitX, kExitY) && session.wait_for_exit() == 1, "no end by Exit")) break;
    const double at = stats_figure(session.stderr_text(), R"(first frame at ([0-9.]+) s)");
    if (at > 0) reported_ms.push_back(1000 * (at - std::chrono::duration<double>(launch.time_since_epoch()).count()));
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  // The program's own report of its first present, where it gives one;
  // the capture that sees the frame takes some milliseconds of its own.
  if (!reported_ms.empty()) state.counters["first_frame_ms"] = median(reported_ms);
  if (!seen_ms.empty()) state.counters["first_frame_seen_ms"] = median(seen_ms);
  std::filesystem::remove_all(workdir);
}
BENCHMARK(BM_WindowLaunchToFirstFrame)->Iterations(kLaunchRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

// Waits, then drags the end of a line for 5 s at the window scale given as the argument.
void BM_WindowIdleAndLineDrag(benchmark::State& state) {
  if (!require(state, test::missing_tools().empty(), "not installed: " + test::missing_tools())) return;
  const int scale = static_cast<int>(state.range(0));
  const test::VirtualDisplay display;
  const std::string workdir = make_work_dir();
  std::string error;
  const std::vector<std::uint8_t> startup = startup_screen(workdir, scale, &error);
  if (!require(state, !display.name().empty() && !startup.empty(), "no display or start-up screen: " + error)) return;
  for (auto _ : state) {
    test::WindowSession session(display, workdir, {"--stats", "--scale", std::to_string(scale)}, program_under_test());
    test::Capture seen;
    if (!require(state, session.wait_for_pixels(startup, &seen), "no start-up screen: " + seen.error)) break;
    std::this_thread::sleep_for(kSettle);
    state.counters["rss_mb"] = static_cast<double>(proc_status(session.pid(), "VmRSS")) / 1024.0;
    state.counters["threads"] = static_cast<double>(proc_status(session.pid(), "Threads"));
    state.counters["target_idle_cpu_percent"] = 0.1;
    state.counters["idle_cpu_percent"] = cpu_percent_during(session.pid(), [] {
      std::this_thread::sleep_for(kIdleWait);
      return true;
    });
    const auto at = [&](int v) { return std::to_string(v * scale); };
    if (!require(state, session.click(kLineToolX * scale, kLineToolY * scale), "cannot choose the line tool")) break;
    // One xdotool command for the whole drag, so no process start falls between two moves.
    std::vector<std::string> drag = {"mousemove", "--window", "W", at(150), at(150), "mousedown", "1"};
    for (int i = 1; i <= kDragMoves; ++i) {
      // Back and forth over 360 by 120 pixels of the canvas.
      const int step = i % 240 < 120 ? i % 120 : 120 - i % 120;
      drag.insert(drag.end(), {"sleep", kDragPause, "mousemove", "--window", "W", at(150 + 3 * step), at(150 + step)});
    }
    drag.insert(drag.end(), {"mouseup", "1"});
    const auto drag_start = Clock::now();
    state.counters["drag_cpu_percent"] = cpu_percent_during(session.pid(), [&] { return session.xdotool(drag); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - drag_start).count());
    if (!require(state, session.click(kExitX * scale, kExitY * scale) && session.wait_for_exit() == 1,
                 "the session did not end by Exit")) {
      break;
    }
    const std::string stats = session.stderr_text();
    state.counters["frames"] = static_cast<double>(test::frames_presented(stats));
    state.counters["latency_mean_ms"] = stats_figure(stats, R"(input to screen ([0-9.]+) ms mean)");
    state.counters["latency_max_ms"] = stats_figure(stats, R"(([0-9.]+) ms max)");
  }
  std::filesystem::remove_all(workdir);
}
BENCHMARK(BM_WindowIdleAndLineDrag)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);


// A connection of our own to the display, reading one pixel of the window
// at a time through shared memory.
class PixelProbe {
 public:
  PixelProbe(const std::string& display, unsigned long window) : window_(window) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr || !XShmQueryExtension(display_)) return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) return;
    image_ = XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                             &segment_, 1, 1);
    if (image_ == nullptr) return;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height,
                            IPC_CREAT | 0600);
    if (segment_.shmid < 0) return;
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    attached_ = XShmAttach(display_, &segment_) != 0;
    XSync(display_, False);
    shmctl(segment_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  }
  ~PixelProbe() {
    if (attached_) XShmDetach(display_, &segment_);
    if (image_ != nullptr) {
      if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  PixelProbe(const PixelProbe&) = delete;
  PixelProbe& operator=(const PixelProbe&) = delete;

  bool ready() const { return attached_; }

  // Moves the pointer to (x, y) in the window, as a hand on the mouse would.
  void warp(int x, int y) {
    XWarpPointer(display_, None, window_, 0, 0, 0, 0, x, y);
    XFlush(display_);
  }
  // The pixel at (x, y) of the window as the display shows it.
  unsigned long pixel(int x, int y) {
    XShmGetImage(display_, window_, image_, x, y, AllPlanes);
    return XGetPixel(image_, 0, 0);
  }

 private:
  Display* display_ = nullptr;
  unsigned long window_ = 0;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
};

double percentile(std::vector<double> v, double fraction) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(v.size())))];
}

// Draws with the pencil for 5 s, the pointer warped at the rate given as the
// argument (moves a second) along rows that are white until it gets there,
// and times each move until the pixel under the pointer changes.
void BM_WindowInputToScreen(benchmark::State& state) {
  if (!require(state, test::missing_tools().empty(), "not installed: " + test::missing_tools())) return;
  const int rate = static_cast<int>(state.range(0));
  const test::VirtualDisplay display;
  const std::string workdir = make_work_dir();
  std::string error;
  const std::vector<std::uint8_t> startup = startup_screen(workdir, 1, &error);
  if (!require(state, !display.name().empty() && !startup.empty(), "no display or start-up screen: " + error)) return;
  constexpr auto kUnseen = 50ms;
  constexpr int kLeft = 150, kRight = 600, kTop = 100, kStep = 2, kRowStep = 4;
  for (auto _ : state) {
    test::WindowSession session(display, workdir, {"--stats"}, program_under_test());
    test::Capture seen;
    if (!require(state, session.wait_for_pixels(startup, &seen), "no start-up screen: " + seen.error)) break;
    std::this_thread::sleep_for(kSettle);
    // The pencil is the tool at start-up.
    if (!require(state, session.xdotool({"mousemove", "--window", "W", std::to_string(kLeft), std::to_string(kTop),
                                         "mousedown", "1"}),
                 "cannot press the button")) {
      break;
    }
    std::this_thread::sleep_for(200ms);
    PixelProbe probe(display.name(), std::stoul(session.window()));
    if (!require(state, probe.ready(), "no shared memory capture of the window")) break;
    const int moves = 5 * rate;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    std::vector<double> latencies;
    int unseen = 0;
    // Moves warped whose pixel has not changed yet, oldest first: the moves
    // keep to their times however long the screen takes to follow.
    struct Move {
      int x, y;
      unsigned long before;
      Clock::time_point warped;
    };
    std::deque<Move> waiting;
    int x = kLeft, y = kTop, direction = 1;
    const double cpu_before = cpu_seconds_precise(session.pid());
    const auto start = Clock::now();
    for (int i = 1; i <= moves || !waiting.empty();) {
      if (i <= moves && Clock::now() >= start + i * period) {
        // Along the row and back along the next, down at each end.
        if ((direction > 0 && x + kStep > kRight) || (direction < 0 && x - kStep < kLeft)) {
          y += kRowStep;
          direction = -direction;
        } else {
          x += direction * kStep;
        }
        const unsigned long before = probe.pixel(x, y);
        probe.warp(x, y);
        waiting.push_back(Move{x, y, before, Clock::now()});
        ++i;
        continue;
      }
      if (waiting.empty()) {
        std::this_thread::sleep_until(start + i * period);
        continue;
      }
      const Move& oldest = waiting.front();
      if (probe.pixel(oldest.x, oldest.y) != oldest.before) {
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - oldest.warped).count());
        waiting.pop_front();
      } else if (Clock::now() - oldest.warped > kUnseen) {
        ++unseen;
        waiting.pop_front();
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu_after = cpu_seconds_precise(session.pid());
    state.SetIterationTime(seconds);
    if (!require(state, session.xdotool({"mouseup", "1"}) && session.click(kExitX, kExitY) &&
                            session.wait_for_exit() == 1,
                 "the session did not end by Exit")) {
      break;
    }
    state.counters["seen_median_ms"] = percentile(latencies, 0.5);
    state.counters["seen_p99_ms"] = percentile(latencies, 0.99);
    state.counters["seen_max_ms"] = percentile(latencies, 1.0);
    state.counters["unseen"] = unseen;
    state.counters["cpu_percent"] = cpu_before >= 0 && cpu_after >= 0 ? 100 * (cpu_after - cpu_before) / seconds : -1;
    const std::string stats = session.stderr_text();
    state.counters["stats_median_ms"] = stats_figure(stats, R"(([0-9.]+) ms median)");
    state.counters["stats_p99_ms"] = stats_figure(stats, R"(([0-9.]+) ms 99th percentile)");
    state.counters["target_median_ms"] = 1;
    state.counters["target_p99_ms"] = 4;
    state.counters["target_cpu_percent"] = rate <= 120 ? 2 : 5;
  }
  std::filesystem::remove_all(workdir);
}
BENCHMARK(BM_WindowInputToScreen)->Arg(120)->Arg(390)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
