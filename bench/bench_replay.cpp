// Replay throughput: how many mouse reads per second a pencil stroke from a
// script gets through, start-up included, how fast scripts parse, what a
// script of shots keeps, and what a shot costs beside one PNG encoding.
//
// Targets: a shot of an unchanged screen at most 1.2 times one encoding of
// the screen (counter shot_per_encode, measured in the same run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "platform/device.h"
#include "devices/replay_device.h"
#include "platform/graphics.h"
#include "platform/png_io.h"
#include "shell/main_loop.h"
#include "support/script_lines.h"

namespace {

// A pencil stroke zigzagging over the canvas, one read per line, then a
// release; the replay ends when the reads run out.
std::string pencil_script(int reads) {
  std::string s;
  s.reserve(static_cast<std::size_t>(reads) * 20);
  for (int i = 0; i < reads; ++i) {
    const int x = 100 + (i * 7) % 500;
    const int y = 60 + (i * 3) % 320;
    s += paint16::test::mouse_line(x, y, 1);
  }
  s += "mouse 300 300 0\n";
  return s;
}

void BM_ReplayPencilReads(benchmark::State& state) {
  const int reads = static_cast<int>(state.range(0));
  const std::string script = pencil_script(reads);
  for (auto _ : state) {
    state.PauseTiming();
    paint16::set_device(*paint16::ReplayDevice::from_text(script, "bench"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(paint16::run_program());
  }
  state.SetItemsProcessed(state.iterations() * (reads + 1));
  state.counters["reads/s"] = benchmark::Counter(static_cast<double>(reads + 1),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReplayPencilReads)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ReplayParse(benchmark::State& state) {
  const std::string script = pencil_script(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(paint16::ReplayDevice::from_text(script, "bench"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplayParse)->Arg(200000)->Unit(benchmark::kMillisecond);

// The resident memory of this process, in bytes.
double resident_bytes() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// A script file of ten million mouse lines, none equal to the one before,
// read and checked: the time, and the memory the parsed script keeps.
void BM_ReplayParseTenMillionLineFile(benchmark::State& state) {
  const std::string path = "/tmp/paint16-bench-replay-" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 10'000'000; ++i) out << "mouse " << i % 640 << ' ' << i % 480 << " 0\n";
  }
  double kept = 0;
  for (auto _ : state) {
    const double before = resident_bytes();
    auto dev = *paint16::ReplayDevice::from_file(path);
    kept = resident_bytes() - before;
    benchmark::DoNotOptimize(dev);
  }
  std::remove(path.c_str());
  state.counters["MB kept"] = kept / 1e6;
}
BENCHMARK(BM_ReplayParseTenMillionLineFile)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten million shot lines of one file, read and checked: the memory the
// parsed script keeps.
void BM_ReplayParseTenMillionShotLines(benchmark::State& state) {
  const std::string path = "/tmp/paint16-bench-shots-" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 10'000'000; ++i) out << "shot a\n";
  }
  double kept = 0;
  for (auto _ : state) {
    const double before = resident_bytes();
    auto dev = paint16::ReplayDevice::from_file(path);
    kept = resident_bytes() - before;
    benchmark::DoNotOptimize(dev);
  }
  std::remove(path.c_str());
  state.counters["MB kept"] = kept / 1e6;
}
BENCHMARK(BM_ReplayParseTenMillionShotLines)->Iterations(1)->Unit(benchmark::kMillisecond);

// A script of 100 shots of a screen that does not change, against 100
// encodings of that screen in the same run.
void BM_ShotOfAnUnchangedScreen(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kShots = 100;
  paint16::bench::enter_scratch_directory();
  paint16::bench::draw_stripes(16);
  std::string script;
  for (int i = 0; i < kShots; ++i) script += "shot shot.png\n";
  double shots_s = 0, encodes_s = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    (*paint16::ReplayDevice::from_text(script, "bench"))->close();
    const auto shot_end = Clock::now();
    for (int i = 0; i < kShots; ++i) {
      std::vector<std::uint8_t> png;
      if (!paint16::encode_palette_png(paint16::kScreenWidth, paint16::kScreenHeight,
                                       paint16::framebuffer().data(), &png)) {
        state.SkipWithError("the screen could not be encoded");
      }
      benchmark::DoNotOptimize(png.data());
    }
    shots_s += std::chrono::duration<double>(shot_end - start).count();
    encodes_s += std::chrono::duration<double>(Clock::now() - shot_end).count();
    state.SetIterationTime(std::chrono::duration<double>(shot_end - start).count());
  }
  state.counters["shot_us"] = 1e6 * shots_s / static_cast<double>(state.iterations() * kShots);
  state.counters["encode_us"] = 1e6 * encodes_s / static_cast<double>(state.iterations() * kShots);
  state.counters["shot_per_encode"] = shots_s / encodes_s;
  state.counters["target_shot_per_encode"] = 1.2;
}
BENCHMARK(BM_ShotOfAnUnchangedScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
