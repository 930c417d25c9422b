// The timelapse's cost: a session of 10,000 script lines (2,500 pencil
// strokes, each one step) replayed alone, and replayed with its GIF
// compressed on the side and written, the two taken in turn in the same
// run. Target: the GIF costs no more than the replay itself (counter
// gif_per_replay, the extra time of the second over the time of the
// first). With no workers the GIF is compressed after the session, on the
// program's one thread; the CPU column is the whole process's.
//
// Its size: the GIF of that session, of 200 strokes each after a colour
// pick, and of a mixed session of strokes, lines, shapes, fills and colour
// picks, against what `gifsicle -O3` makes of each GIF, where gifsicle is
// installed (target: size_per_gifsicle at most 1).
//
// Its memory: the program run on scripts that make many large frames, its
// peak resident memory as the kernel counts it (target: under 64 MB).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/layout.h"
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

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A press and a release on the colour swatch of `colour`: the upper row
// holds 0..7, the lower 15 down to 8.
std::string colour_pick(int colour) {
  const int column = colour < 8 ? colour : 15 - colour;
  return paint16::test::press_release(127 + 30 * column, colour < 8 ? 420 : 450);
}

// 200 strokes, each after a pick of the next colour but white: the colour
// box and the stroke, far apart, change in every step.
std::string colour_pick_session() {
  std::string s;
  for (int i = 0; i < 200; ++i) {
    const int x = 80 + (i % 10) * 50, y = 60 + (i / 10) * 16;
    s += colour_pick(i % 15) + mouse_line(x, y, 1) + mouse_line(x + 20, y + 5, 1) + mouse_line(x + 40, y, 1) +
         mouse_line(x + 40, y, 0);
  }
  return s;
}

// About `lines` lines of tools chosen at random, each dragged a few times
// over the canvas, and colour picks: pencil, line, circle, ellipse,
// rectangle and flood fill.
std::string mixed_session(int lines) {
  std::uint32_t seed = 12345;
  const auto pick = [&seed](int lo, int hi) {
    seed = seed * 1664525U + 1013904223U;
    return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
  };
  static const int kTools[][2] = {{25, 55}, {55, 55}, {25, 85}, {55, 85}, {25, 115}, {55, 115}};
  std::string s;
  int written = 0;
  while (written < lines) {
    if (pick(0, 9) < 2) {
      s += colour_pick(pick(0, 15));
      written += 2;
      continue;
    }
    const auto& tool = kTools[pick(0, 5)];
    s += paint16::test::press_release(tool[0], tool[1]);
    written += 2;
    for (int drags = pick(1, 3); drags > 0; --drags) {
      int x = pick(75, 615), y = pick(45, 395);
      s += mouse_line(x, y, 1);
      for (int moves = pick(1, 5); moves > 0; --moves) {
        x = std::clamp(x + pick(-60, 60), 75, 615);
        y = std::clamp(y + pick(-40, 40), 45, 395);
        s += mouse_line(x, y, 1);
        ++written;
      }
      s += mouse_line(x, y, 0);
      written += 2;
    }
  }
  return s;
}

// Replays `script` in-process with the timelapse and writes its GIF to
// `path`; the seconds the two took, and the frames. With a state whose
// timing is paused, only those seconds are timed.
struct GifRun {
  double seconds = 0;
  std::size_t frames = 0;
  paint16::Status written = paint16::done();
};
GifRun replay_with_gif(const std::string& script, unsigned workers, const std::string& path,
                       benchmark::State* state = nullptr) {
  GifRun run;
  paint16::OutputFile file;
  run.written = file.open(path);
  if (!run.written) return run;
  auto gif = std::make_unique<paint16::TimelapseGif>(
      [&file](std::span<const std::uint8_t> chunk) { file.write(chunk); }, workers);
  auto device = std::make_unique<paint16::TimelapseDevice>(
      *paint16::ReplayDevice::from_text(script, "bench"), paint16::kTimelapseDelayMs, 0,
      [&gif, &run](paint16::TimelapseFrame&& frame) {
        ++run.frames;
        gif->add(frame);
      });
  paint16::TimelapseDevice* timelapse = device.get();
  paint16::set_step_listener([timelapse] { timelapse->step_ended(); });
  paint16::set_device(std::move(device));
  const auto start = Clock::now();
  if (state != nullptr) state->ResumeTiming();
  benchmark::DoNotOptimize(paint16::run_program());
  timelapse->finish();
  gif->finish();
  run.written = file.commit(/*sync=*/false);
  run.seconds = seconds_since(start);
  if (state != nullptr) state->PauseTiming();
  paint16::set_step_listener(nullptr);
  paint16::set_device(nullptr);
  return run;
}

std::size_t file_bytes(const std::string& path) {
  std::error_code failed;
  const auto size = std::filesystem::file_size(path, failed);
  return failed ? 0 : static_cast<std::size_t>(size);
}

// The peak resident memory of process `pid` so far, in bytes: VmHWM, which
// belongs to what it runs now, where the rusage of a child also counts the
// pages it had from this process before it ran another program.
double peak_resident(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;  // in kB
  }
  return 0;
}

// A program run to its end, with standard output and error gone, and its
// peak memory looked at every millisecond.
struct ChildRun {
  bool ran = false;  // it ran and ended with status 0
  double seconds = 0;
  double peak_mb = 0;
};
ChildRun run_child(const std::vector<std::string>& args) {
  ChildRun run;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int started[2];  // closed by the exec, so that its end says the program runs
  if (pipe2(started, O_CLOEXEC) != 0) return run;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(started[1]);
  char ignored = 0;
  while (pid > 0 && read(started[0], &ignored, 1) > 0) {
  }
  close(started[0]);
  if (pid < 0) return run;
  int status = 0;
  double peak = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    peak = std::max(peak, peak_resident(pid));
    usleep(1000);
  }
  run.seconds = seconds_since(start);
  run.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peak_mb = peak / 1e6;
  return run;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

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
      if (pass == 1) alone_s += seconds_since(alone_start);
    }

    const GifRun run = replay_with_gif(script, workers, "timelapse.gif", &state);
    if (!run.written) state.SkipWithError(run.written.message().c_str());
    with_gif_s += run.seconds;
    frames = run.frames;
    bytes = file_bytes("timelapse.gif");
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

// The GIF of each session against gifsicle -O3's of that GIF, in the same run.
void BM_TimelapseSizeAgainstGifsicle(benchmark::State& state) {
  paint16::bench::enter_scratch_directory();
  const std::string script = state.range(0) == 0   ? stroke_session(kLines)
                             : state.range(0) == 1 ? colour_pick_session()
                                                   : mixed_session(kLines);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const GifRun run = replay_with_gif(script, paint16::TimelapseGif::default_workers(), "size.gif");
    if (!run.written) state.SkipWithError(run.written.message().c_str());
    state.SetIterationTime(run.seconds);
    bytes = file_bytes("size.gif");
  }
  state.counters["gif_bytes"] = static_cast<double>(bytes);
  const ChildRun gifsicle = run_child({"gifsicle", "-O3", "size.gif", "-o", "size-gifsicle.gif"});
  if (gifsicle.ran) {
    const std::size_t optimised = file_bytes("size-gifsicle.gif");
    state.counters["gifsicle_bytes"] = static_cast<double>(optimised);
    state.counters["gifsicle_ms"] = gifsicle.seconds * 1e3;
    state.counters["size_per_gifsicle"] = static_cast<double>(bytes) / static_cast<double>(optimised);
    state.counters["target_size_per_gifsicle"] = 1;
  }
  std::filesystem::remove("size.gif");
  std::filesystem::remove("size-gifsicle.gif");
}
BENCHMARK(BM_TimelapseSizeAgainstGifsicle)
    ->ArgName("strokes0_picks1_mixed2")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The program's peak memory with --timelapse: line drags of 1.6 MB of
// script with a frame at every read, each frame round a rubber band that
// sweeps the canvas; and undo and redo of Clear over a picture of random
// colours, each frame the whole canvas, which compresses badly.
void BM_TimelapsePeakMemory(benchmark::State& state) {
  paint16::bench::enter_scratch_directory();
  std::vector<std::string> args = {PAINT16_BINARY, "--replay", "memory.txt", "--timelapse", "memory.gif"};
  std::string script;
  if (state.range(0) == 0) {
    script = paint16::test::press_release(55, 55);
    for (int drag = 0; script.size() < 1'600'000; ++drag) {
      script += mouse_line(80, 50, 1);
      int x = 80, y = 50;
      for (int k = 0; k < 200; ++k) {
        x = 80 + (k * 97 + drag * 13) % 530;
        y = 50 + (k * 61 + drag * 7) % 340;
        script += mouse_line(x, y, 1);
      }
      script += mouse_line(x, y, 0);
    }
    args.insert(args.end(), {"--timelapse-reads", "1"});
  } else {
    // Every colour but light green, which a picture file holds in two bytes.
    std::string picture(paint16::kPicturePixels, '\0');
    std::uint32_t seed = 1;
    for (char& c : picture) {
      seed = seed * 1664525U + 1013904223U;
      const int colour = static_cast<int>((seed >> 8) % 15);
      c = static_cast<char>(colour >= paint16::LIGHTGREEN ? colour + 1 : colour);
    }
    write_text("random", picture);
    script = paint16::test::press_release(360, 30);  // Clear
    for (int i = 0; i < 500; ++i) script += "undo\nredo\n";
    args.push_back("random");
  }
  write_text("memory.txt", script);
  ChildRun run;
  for (auto _ : state) {
    run = run_child(args);
    if (!run.ran) state.SkipWithError("the replay failed");
    state.SetIterationTime(run.seconds);
  }
  state.counters["script_MB"] = static_cast<double>(script.size()) / 1e6;
  state.counters["gif_MB"] = static_cast<double>(file_bytes("memory.gif")) / 1e6;
  state.counters["peak_MB"] = run.peak_mb;
  state.counters["target_peak_MB"] = 64;
  std::filesystem::remove("memory.gif");
}
BENCHMARK(BM_TimelapsePeakMemory)
    ->ArgName("drags0_undo1")
    ->DenseRange(0, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
