// Replay throughput: how many mouse reads per second a pencil stroke from a
// script gets through, start-up included, and how fast scripts parse.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/device.h"
#include "devices/replay_device.h"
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

}  // namespace
