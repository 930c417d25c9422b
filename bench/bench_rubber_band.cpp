// One preview frame of each rubber-band shape: withdraw the last preview
// from the trail and draw the shape again, as a drag does on every move.
#include <benchmark/benchmark.h>

#include "platform/graphics.h"
#include "raster/bres_line.h"
#include "raster/drag.h"
#include "raster/trail.h"
#include "tools/cardioid.h"
#include "tools/circle.h"
#include "tools/ellipse.h"
#include "tools/spiral.h"

namespace paint16 {
namespace {

constexpr int kCentreX = (kCanvas.x1 + kCanvas.x2) / 2;
constexpr int kCentreY = (kCanvas.y1 + kCanvas.y2) / 2;

template <class Draw>
void preview_frames(benchmark::State& state, Draw draw) {
  int gd = 0, gm = 0;
  initgraph(&gd, &gm, "");
  del_bres_line(0);
  draw();
  const auto pixels = static_cast<std::int64_t>(trail_size());
  for (auto _ : state) {
    del_bres_line(1);
    draw();
    benchmark::DoNotOptimize(framebuffer().data());
  }
  del_bres_line(0);
  state.counters["pixels"] = static_cast<double>(pixels);
}

void BM_LineAcrossTheCanvas(benchmark::State& state) {
  preview_frames(state, [] { bres_line(kCanvas.x1, kCanvas.y1, kCanvas.x2, kCanvas.y2, RED); });
}
BENCHMARK(BM_LineAcrossTheCanvas);

void BM_RectangleOverTheCanvas(benchmark::State& state) {
  preview_frames(state, [] { draw_frame(kCanvas.x1, kCanvas.y1, kCanvas.x2, kCanvas.y2, RED); });
}
BENCHMARK(BM_RectangleOverTheCanvas);

void BM_CircleRadius170(benchmark::State& state) {
  preview_frames(state, [] { draw_circle(kCentreX, kCentreY, 170, RED); });
}
BENCHMARK(BM_CircleRadius170);

void BM_Ellipse270By170(benchmark::State& state) {
  preview_frames(state, [] { bres_ellipse(kCentreX, kCentreY, 270, 170, RED); });
}
BENCHMARK(BM_Ellipse270By170);

void BM_CardioidR250(benchmark::State& state) {
  // The tip near the right edge, so most of the curve lies on the canvas.
  preview_frames(state, [] { bres_cardiod(kCanvas.x2 - 250, kCentreY, 250, RED); });
}
BENCHMARK(BM_CardioidR250);

void BM_SpiralR550(benchmark::State& state) {
  preview_frames(state, [] { draw_spiral(kCentreX, kCentreY, 550, RED); });
}
BENCHMARK(BM_SpiralR550);

}  // namespace
}  // namespace paint16
