// The three transforms on a 300 by 270 selection, scratch files included.
// Scale by 999 shows that a huge factor costs no more than the target area.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/device.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "platform/replay_device.h"
#include "transform/rotate.h"
#include "transform/scale.h"
#include "transform/translate.h"

namespace paint16 {
namespace {

constexpr int kLeft = 150, kTop = 100, kRight = 450, kBottom = 370;
constexpr long kInteriorPixels = long{kRight - kLeft - 1} * (kBottom - kTop - 1);  // 80,431

// The scratch files go to a directory of their own, not to where the
// benchmark was started.
void enter_scratch_directory() {
  static const bool entered = [] {
    char dir[] = "/tmp/paint16-bench-XXXXXX";
    return mkdtemp(dir) != nullptr && chdir(dir) == 0;
  }();
  (void)entered;
}

// A striped canvas, so every pixel of the region is drawn somewhere.
void draw_stripes() {
  int gd = 0;
  int gm = 0;
  initgraph(&gd, &gm, "");
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) putpixel(x, y, (x / 3 + y / 5) % 15);
}

// Drag from the press to the selection's far corner, then whatever follows.
std::string script(const std::string& rest) {
  return "mouse " + std::to_string(kRight) + " " + std::to_string(kBottom) + " 1\nmouse " +
         std::to_string(kRight) + " " + std::to_string(kBottom) + " 0\n" + rest;
}

template <class Tool>
void run_tool(benchmark::State& st, const std::string& rest, Tool tool) {
  enter_scratch_directory();
  draw_stripes();
  const std::string text = script(rest);
  for (auto _ : st) {
    set_device(ReplayDevice::from_text(text));
    mouse_reset();
    tool(kLeft, kTop, WHITE);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kInteriorPixels);
}

void BM_Translate(benchmark::State& st) { run_tool(st, "mouse 160 110 1\n", translate); }
BENCHMARK(BM_Translate)->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& st) { run_tool(st, "", rotate); }
BENCHMARK(BM_Rotate)->Unit(benchmark::kMillisecond);

void BM_ScaleByTwo(benchmark::State& st) { run_tool(st, "type 2 2\nkey 13\n", scal); }
BENCHMARK(BM_ScaleByTwo)->Unit(benchmark::kMillisecond);

void BM_ScaleByHalf(benchmark::State& st) { run_tool(st, "type .5 .5\nkey 13\n", scal); }
BENCHMARK(BM_ScaleByHalf)->Unit(benchmark::kMillisecond);

// Stepped in full this would be about 8 * 10^10 block steps.
void BM_ScaleBy999(benchmark::State& st) { run_tool(st, "type 999 999\nkey 13\n", scal); }
BENCHMARK(BM_ScaleBy999)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace paint16
