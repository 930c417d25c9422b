// Clip outside and clip inside of a rectangle in the middle of the canvas,
// from the press to the return: the drag and the clearing.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "region/clip.h"

namespace paint16 {
namespace {

constexpr int kPressX = 200, kPressY = 120, kReleaseX = 490, kReleaseY = 320;

template <class Tool>
void run_clip(benchmark::State& st, Tool tool) {
  bench::draw_stripes(16);
  const Framebuffer start = framebuffer();
  const std::string text = test::press_release(kReleaseX, kReleaseY);
  for (auto _ : st) {
    st.PauseTiming();
    bench::restart_pass(start, text);
    st.ResumeTiming();
    tool(kPressX, kPressY, RED);
    benchmark::ClobberMemory();
  }
}

void BM_ClipOutside(benchmark::State& st) { run_clip(st, outclip); }
BENCHMARK(BM_ClipOutside)->Unit(benchmark::kMicrosecond);

void BM_ClipInside(benchmark::State& st) { run_clip(st, inclip); }
BENCHMARK(BM_ClipInside)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace paint16
