// The timelapse's cost: a session of 10,000 script lines (2,500 pencil
// strokes, each one step) replayed alone, and replayed with its frames kept
// and written as a GIF. The second should take at most twice the first.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "history/undo_history.h"
#include "devices/timelapse_device.h"
#include "devices/timelapse_gif.h"
#include "shell/main_loop.h"

namespace {

using paint16::test::mouse_line;

// Strokes of three reads and a release, spread over the canvas.
std::string stroke_session(int lines) {
  std::string s;
  for (int i = 0; i < lines / 4; ++i) {
    const int x = 80 + (i * 37) % 480;
    const int y = 60 + (i * 23) % 300;
    s += mouse_line(x, y, 1) + mouse_line(x + 12, y + 9, 1) + mouse_line(x + 25, y + 2, 1) + mouse_line(x + 25, y + 2, 0);
  }
  return s;
}

constexpr int kLines = 10'000;

void BM_TimelapseSessionReplayAlone(benchmark::State& state) {
  paint16::bench::enter_scratch_directory();
  const std::string script = stroke_session(kLines);
  for (auto _ : state) {
    state.PauseTiming();
    paint16::set_device(*paint16::ReplayDevice::from_text(script, "bench"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(paint16::run_program());
  }
  paint16::set_device(nullptr);
  state.counters["lines"] = kLines;
}
BENCHMARK(BM_TimelapseSessionReplayAlone)->Unit(benchmark::kMillisecond);

void BM_TimelapseSessionReplayAndGif(benchmark::State& state) {
  paint16::bench::enter_scratch_directory();
  const std::string script = stroke_session(kLines);
  std::size_t bytes = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto device = std::make_unique<paint16::TimelapseDevice>(*paint16::ReplayDevice::from_text(script, "bench"), 100, 0);
    paint16::TimelapseDevice* timelapse = device.get();
    paint16::set_step_listener([timelapse] { timelapse->step_ended(); });
    paint16::set_device(std::move(device));
    state.ResumeTiming();
    benchmark::DoNotOptimize(paint16::run_program());
    const std::vector<paint16::TimelapseFrame> kept = timelapse->finished_frames();
    const paint16::Status written = paint16::write_timelapse_gif("timelapse.gif", kept);
    if (!written) state.SkipWithError(written.message().c_str());
    frames = kept.size();
    std::error_code failed;
    bytes = static_cast<std::size_t>(std::filesystem::file_size("timelapse.gif", failed));
  }
  paint16::set_step_listener(nullptr);
  paint16::set_device(nullptr);
  state.counters["lines"] = kLines;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["gif_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TimelapseSessionReplayAndGif)->Unit(benchmark::kMillisecond);

}  // namespace
