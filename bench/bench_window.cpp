// The real window on a virtual X display: what a core the program uses while
// it waits for input, and how many frames it presents while the end of a
// line is dragged for about 1.2 s (a pointer move every 10 ms).
//
// Targets: idle under 2% of a core; at least 50 frames in the drag.
//
// The time reported is the wall time of the drag itself. Counters:
//   idle_cpu_percent   user and system time over 3 s of waiting, as a share of one core
//   frames_in_drag     frames presented in the session beyond those of the same session without the drag
//   drag_seconds       wall time of the drag
//   frames_per_second  frames_in_drag / drag_seconds
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_io.h"
#include "support/x_session.h"

namespace {

using namespace paint16;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Window coordinates at scale 1 of things on the start-up screen.
constexpr int kExitX = 580, kExitY = 30;
constexpr int kLineToolX = 55, kLineToolY = 55;

constexpr auto kIdleWait = 3s;
constexpr int kDragMoves = 120;
constexpr const char* kDragPause = "0.01";  // seconds between moves

// A new empty directory under the system's temporary directory, empty on failure.
std::string make_work_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string name = std::string(base && *base ? base : "/tmp") + "/paint16-bench-window-XXXXXX";
  return mkdtemp(name.data()) != nullptr ? name : "";
}

// The start-up screen as palette indices, from a headless run with nothing
// to replay; empty with a message in *error when it cannot be had.
std::vector<std::uint8_t> startup_screen(const std::string& workdir, std::string* error) {
  const std::string script = workdir + "/empty.txt", shot = workdir + "/startup.png";
  std::ofstream(script).close();
  test::Spawn replay;
  replay.argv = {PAINT16_BINARY, "--replay", script, "--screenshot", shot};
  replay.workdir = workdir;
  if (test::wait_for_exit(test::spawn(replay), 30s) != 0) {
    *error = "the headless start-up run failed";
    return {};
  }
  RgbImage image;
  if (!read_png(shot, &image, error)) return {};
  std::vector<std::uint8_t> pixels;
  pixels.reserve(image.pixels.size());
  for (const Rgb& c : image.pixels) pixels.push_back(static_cast<std::uint8_t>(nearest_palette_index(c)));
  return pixels;
}

// The window once it shows the start-up screen; false with a message otherwise.
bool started(test::WindowSession& session, const std::vector<std::uint8_t>& startup, std::string* error) {
  test::Capture seen;
  if (session.wait_for_pixels(startup, &seen)) return true;
  *error = "the window never showed the start-up screen: " + (seen.error.empty() ? "other pixels" : seen.error) +
           "\n" + session.stderr_text();
  return false;
}

// Frames of a session that chooses the line tool and exits, or -1 with a message.
long frames_without_drag(const test::VirtualDisplay& display, const std::string& workdir,
                         const std::vector<std::uint8_t>& startup, std::string* error) {
  test::WindowSession session(display, workdir, {"--stats"});
  if (!started(session, startup, error)) return -1;
  if (!session.click(kLineToolX, kLineToolY) || !session.click(kExitX, kExitY) || session.wait_for_exit() != 1) {
    *error = "the session without a drag did not end by Exit";
    return -1;
  }
  return test::frames_presented(session.stderr_text());
}

struct DragFigures {
  double idle_cpu_percent = 0;
  long frames = -1;  // of the whole session
  double drag_seconds = 0;
};

// A session that waits, drags a line and exits; false with a message.
bool measure_session(const test::VirtualDisplay& display, const std::string& workdir,
                     const std::vector<std::uint8_t>& startup, DragFigures* figures, std::string* error) {
  test::WindowSession session(display, workdir, {"--stats"});
  if (!started(session, startup, error)) return false;

  const double cpu_before = test::cpu_seconds(session.pid());
  const auto wall_before = Clock::now();
  std::this_thread::sleep_for(kIdleWait);
  const double cpu_after = test::cpu_seconds(session.pid());
  if (cpu_before < 0 || cpu_after < 0) {
    *error = "cannot read the program's processor time";
    return false;
  }
  figures->idle_cpu_percent =
      100.0 * (cpu_after - cpu_before) / std::chrono::duration<double>(Clock::now() - wall_before).count();

  if (!session.click(kLineToolX, kLineToolY)) {
    *error = "xdotool could not choose the line tool";
    return false;
  }
  // One xdotool command for the whole drag, so no process start falls between two moves.
  std::vector<std::string> drag = {"mousemove", "--window", "W", "150", "150", "mousedown", "1"};
  const std::vector<std::string> moves = test::moves_along(150, 150, 3, 1, kDragMoves, kDragPause);
  drag.insert(drag.end(), moves.begin(), moves.end());
  drag.insert(drag.end(), {"mouseup", "1"});
  const auto drag_start = Clock::now();
  const bool dragged = session.xdotool(drag);
  figures->drag_seconds = std::chrono::duration<double>(Clock::now() - drag_start).count();
  if (!dragged) {
    *error = "xdotool could not drag";
    return false;
  }
  if (!session.click(kExitX, kExitY) || session.wait_for_exit() != 1) {
    *error = "the session did not end by Exit";
    return false;
  }
  figures->frames = test::frames_presented(session.stderr_text());
  if (figures->frames < 0) {
    *error = "no frame count on standard error:\n" + session.stderr_text();
    return false;
  }
  return true;
}

// Everything the benchmark does, in a directory of its own; false with a message.
bool run_window_sessions(DragFigures* figures, long* baseline, std::string* error) {
  const test::VirtualDisplay display;
  if (display.name().empty()) {
    *error = "Xvfb did not start";
    return false;
  }
  const std::string workdir = make_work_dir();
  if (workdir.empty()) {
    *error = "cannot make a temporary directory";
    return false;
  }
  bool ok = false;
  const std::vector<std::uint8_t> startup = startup_screen(workdir, error);
  if (!startup.empty()) {
    *baseline = frames_without_drag(display, workdir, startup, error);
    ok = *baseline >= 0 && measure_session(display, workdir, startup, figures, error);
  }
  std::error_code ignored;
  std::filesystem::remove_all(workdir, ignored);
  return ok;
}

void BM_WindowIdleAndLineDrag(benchmark::State& state) {
  const std::string missing = test::missing_tools();
  if (!missing.empty()) {
    state.SkipWithError(("not installed: " + missing).c_str());
    return;
  }
  for (auto _ : state) {
    DragFigures figures;
    long baseline = -1;
    std::string error;
    if (!run_window_sessions(&figures, &baseline, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(figures.drag_seconds);
    const double frames_in_drag = static_cast<double>(figures.frames - baseline);
    state.counters["idle_cpu_percent"] = figures.idle_cpu_percent;
    state.counters["frames_in_drag"] = frames_in_drag;
    state.counters["drag_seconds"] = figures.drag_seconds;
    state.counters["frames_per_second"] = frames_in_drag / figures.drag_seconds;
  }
}
BENCHMARK(BM_WindowIdleAndLineDrag)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
