// The three transforms on a 300 by 300 region (the interior of a 302 by 302
// selection), from the press to the return: the drag, the region file
// written and read back, the prompt and its background file for Scale.
// Scale by 999 shows that a huge factor costs no more than the target area.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "transform/rotate.h"
#include "transform/scale.h"
#include "transform/translate.h"

namespace paint16 {
namespace {

constexpr int kLeft = 149, kTop = 69, kRight = 450, kBottom = 370;
constexpr long kRegionPixels = long{kRight - kLeft - 1} * (kBottom - kTop - 1);  // 300 by 300

// Drag from the press to the selection's far corner and release there, then
// whatever the tool reads next.
std::string script(const std::string& rest) {
  return test::press_release(kRight, kBottom) + rest;
}

// Every pass starts from the same striped screen, without white so that
// every region pixel is drawn somewhere.
template <class Tool>
void run_tool(benchmark::State& st, const std::string& rest, Tool tool) {
  bench::enter_scratch_directory();
  bench::draw_stripes(15);
  const Framebuffer start = framebuffer();
  const std::string text = script(rest);
  for (auto _ : st) {
    st.PauseTiming();
    bench::restart_pass(start, text);
    st.ResumeTiming();
    tool(kLeft, kTop, WHITE);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kRegionPixels);
}

void BM_Translate300(benchmark::State& st) {
  run_tool(st, test::mouse_line(kLeft + 10, kTop + 10, 1), translate);
}
BENCHMARK(BM_Translate300)->Unit(benchmark::kMillisecond);

void BM_Rotate300(benchmark::State& st) { run_tool(st, "", rotate); }
BENCHMARK(BM_Rotate300)->Unit(benchmark::kMillisecond);

void BM_Scale300ByTwo(benchmark::State& st) { run_tool(st, "type 2 2\nkey 13\n", scal); }
BENCHMARK(BM_Scale300ByTwo)->Unit(benchmark::kMillisecond);

void BM_Scale300ByHalf(benchmark::State& st) { run_tool(st, "type .5 .5\nkey 13\n", scal); }
BENCHMARK(BM_Scale300ByHalf)->Unit(benchmark::kMillisecond);

// Stepped in full this would be about 9 * 10^10 block steps.
void BM_Scale300By999(benchmark::State& st) { run_tool(st, "type 999 999\nkey 13\n", scal); }
BENCHMARK(BM_Scale300By999)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace paint16
