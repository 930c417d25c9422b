// The timelapse's cost: a session of 10,000 script lines (2,500 pencil
// strokes, each one step) replayed alone, and replayed with its GIF
// compressed on the side and written, the two taken in turn in the same
// run. Target: the GIF costs no more than the replay itself (counter
// gif_per_replay, the extra time of the second over the time of the
// first). With no workers the GIF is compressed after the session, on the
// program's one thread; the CPU column is the whole process's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench_support.h"
#include "devices/timelapse_device.h"
#include "devices/timelapse_gif.h"
#include "history/undo_history.h"
#include "platform/output_file.h"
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
  using Clock = std::chrono::steady_clock;
  paint16::bench::enter_scratch_directory();
  const std::string script = stroke_session(kLines);
  const auto workers = static_cast<unsigned>(state.range(0));
  std::size_t bytes = 0;
  std::size_t frames = 0;
  double with_gif_s = 0, alone_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Replayed twice, the second timed, so that the replay alone finds the
    // caches as warm as the replay with the GIF after it does.
    for (int pass = 0; pass < 2; ++pass) {
      paint16::set_device(*paint16::ReplayDevice::from_text(script, "bench"));
      const auto alone_start = Clock::now();
      benchmark::DoNotOptimize(paint16::run_program());
      if (pass == 1) alone_s += std::chrono::duration<double>(Clock::now() - alone_start).count();
    }

    frames = 0;
    paint16::OutputFile file;
    if (const paint16::Status opened = file.open("timelapse.gif"); !opened) state.SkipWithError(opened.message().c_str());
    auto gif = std::make_unique<paint16::TimelapseGif>(
        [&file](std::span<const std::uint8_t> chunk) { file.write(chunk); }, workers);
    auto device = std::make_unique<paint16::TimelapseDevice>(
        *paint16::ReplayDevice::from_text(script, "bench"), paint16::kTimelapseDelayMs, 0,
        [&gif, &frames](paint16::TimelapseFrame&& frame) {
          ++frames;
          gif->add(std::move(frame));
        });
    paint16::TimelapseDevice* timelapse = device.get();
    paint16::set_step_listener([timelapse] { timelapse->step_ended(); });
    paint16::set_device(std::move(device));
    state.ResumeTiming();

    const auto start = Clock::now();
    benchmark::DoNotOptimize(paint16::run_program());
    timelapse->finish();
    gif->finish();
    const paint16::Status written = file.commit(/*sync=*/false);
    with_gif_s += std::chrono::duration<double>(Clock::now() - start).count();
    if (!written) state.SkipWithError(written.message().c_str());

    state.PauseTiming();
    paint16::set_step_listener(nullptr);
    paint16::set_device(nullptr);
    gif.reset();
    std::error_code failed;
    bytes = static_cast<std::size_t>(std::filesystem::file_size("timelapse.gif", failed));
    state.ResumeTiming();
  }
  state.counters["lines"] = kLines;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["gif_bytes"] = static_cast<double>(bytes);
  state.counters["replay_ms"] = alone_s * 1e3 / static_cast<double>(state.iterations());
  state.counters["gif_per_replay"] = (with_gif_s - alone_s) / alone_s;
  state.counters["target_gif_per_replay"] = 1;
}
BENCHMARK(BM_TimelapseSessionReplayAndGif)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(paint16::TimelapseGif::default_workers())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
