// The flood fill over the whole white canvas interior, and over the same
// interior speckled with black, with OpenCV's 4-connected flood fill on the
// same screens beside it when it is there; and a fill click as the program
// runs it, the fill with its undo step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "base/layout.h"
#include "history/undo_history.h"
#include "platform/graphics.h"
#include "region/flood.h"

#ifdef PAINT16_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace paint16 {
namespace {

constexpr int kSeedX = 345;  // somewhere inside the canvas
constexpr int kSeedY = 220;
constexpr long kInteriorPixels = long{kCanvasInterior.x2 - kCanvasInterior.x1 + 1} *
                                 (kCanvasInterior.y2 - kCanvasInterior.y1 + 1);  // 197,091

// A black screen with the white canvas interior: the frame and everything
// round it are black, so a fill of the interior stops at the frame.
void draw_canvas() {
  initgraph(nullptr, nullptr, "");
  setfillstyle(SOLID_FILL, WHITE);
  bar(kCanvasInterior.x1, kCanvasInterior.y1, kCanvasInterior.x2, kCanvasInterior.y2);
}

// The canvas interior speckled with black: each pixel white with
// probability 0.7, the seed white. The white area round the seed winds
// through the whole interior with holes everywhere, so it takes many short
// runs instead of a few long ones.
void draw_speckled_canvas() {
  draw_canvas();
  std::mt19937 rng(12);
  std::bernoulli_distribution black(0.3);
  for (int y = kCanvasInterior.y1; y <= kCanvasInterior.y2; ++y) {
    for (int x = kCanvasInterior.x1; x <= kCanvasInterior.x2; ++x) {
      if (black(rng) && (x != kSeedX || y != kSeedY)) putpixel(x, y, BLACK);
    }
  }
}

long pixels_of(int c) {
  long n = 0;
  for (const auto p : framebuffer()) n += p == c;
  return n;
}

// Each pass fills the area round the seed back and forth between white and
// red, so every pass recolours all of it and nothing has to be reset in
// between. The first fill counts the area.
void fill_back_and_forth(benchmark::State& st, void (*draw)()) {
  draw();
  ffill(kSeedX, kSeedY, WHITE, RED);
  const long area = pixels_of(RED);
  int from = RED;
  int to = WHITE;
  for (auto _ : st) {
    ffill(kSeedX, kSeedY, from, to);
    std::swap(from, to);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * area);
  st.counters["pixels"] = static_cast<double>(area);
}

void BM_FloodFillCanvas(benchmark::State& st) {
  fill_back_and_forth(st, draw_canvas);
  if (st.counters["pixels"] != kInteriorPixels) st.SkipWithError("the fill missed pixels of the interior");
}
BENCHMARK(BM_FloodFillCanvas)->Unit(benchmark::kMicrosecond);

void BM_FloodFillSpeckledCanvas(benchmark::State& st) { fill_back_and_forth(st, draw_speckled_canvas); }
BENCHMARK(BM_FloodFillSpeckledCanvas)->Unit(benchmark::kMicrosecond);

#ifdef PAINT16_HAVE_OPENCV
// The median time of OpenCV's fill of the canvas interior, back and forth,
// over `passes` passes.
double opencv_canvas_fill_seconds(int passes) {
  draw_canvas();
  cv::Mat screen = cv::Mat(kScreenHeight, kScreenWidth, CV_8UC1, const_cast<std::uint8_t*>(framebuffer().data())).clone();
  std::vector<double> times;
  int to = RED;
  for (int i = 0; i < passes; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(
        cv::floodFill(screen, cv::Point(kSeedX, kSeedY), cv::Scalar(to), nullptr, cv::Scalar(), cv::Scalar(), 4));
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    to = to == WHITE ? RED : WHITE;
  }
  std::nth_element(times.begin(), times.begin() + passes / 2, times.end());
  return times[static_cast<std::size_t>(passes / 2)];
}
#endif

// A fill click on the canvas interior as the main loop runs it: the undo
// step opened, the fill, the step recorded. The passes fill the history's
// budget, and from then on each step also drops the oldest. Beside it, in
// the same run, OpenCV's bare fill of the same area and the ratio, which is
// to stay at 1 or below.
void BM_FloodFillCanvasClickWithUndoStep(benchmark::State& st) {
  draw_canvas();
  clear_history();
  int from = WHITE;
  int to = RED;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : st) {
    begin_step();
    ffill(kSeedX, kSeedY, from, to);
    end_step();
    std::swap(from, to);
    benchmark::ClobberMemory();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (undo_steps() == 0) st.SkipWithError("the fills made no step");
  st.counters["steps_kept"] = static_cast<double>(undo_steps());
#ifdef PAINT16_HAVE_OPENCV
  const double opencv = opencv_canvas_fill_seconds(201);
  st.counters["opencv_us"] = opencv * 1e6;
  st.counters["x_opencv"] = seconds / static_cast<double>(st.iterations()) / opencv;
#else
  (void)seconds;
#endif
}
BENCHMARK(BM_FloodFillCanvasClickWithUndoStep)->Unit(benchmark::kMicrosecond);

#ifdef PAINT16_HAVE_OPENCV
// OpenCV fills its own copy of the same screen, back and forth likewise.
void opencv_back_and_forth(benchmark::State& st, void (*draw)()) {
  draw();
  cv::Mat screen = cv::Mat(kScreenHeight, kScreenWidth, CV_8UC1, const_cast<std::uint8_t*>(framebuffer().data())).clone();
  ffill(kSeedX, kSeedY, WHITE, RED);
  const long area = pixels_of(RED);
  const int filled = cv::floodFill(screen, cv::Point(kSeedX, kSeedY), cv::Scalar(RED), nullptr,
                                   cv::Scalar(), cv::Scalar(), 4);
  if (filled != area) st.SkipWithError("OpenCV filled another area");
  int to = WHITE;
  for (auto _ : st) {
    benchmark::DoNotOptimize(cv::floodFill(screen, cv::Point(kSeedX, kSeedY), cv::Scalar(to),
                                           nullptr, cv::Scalar(), cv::Scalar(), 4));
    to = to == WHITE ? RED : WHITE;
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * area);
  st.counters["pixels"] = static_cast<double>(area);
}

void BM_OpenCvFloodFillCanvas(benchmark::State& st) { opencv_back_and_forth(st, draw_canvas); }
BENCHMARK(BM_OpenCvFloodFillCanvas)->Unit(benchmark::kMicrosecond);

void BM_OpenCvFloodFillSpeckledCanvas(benchmark::State& st) { opencv_back_and_forth(st, draw_speckled_canvas); }
BENCHMARK(BM_OpenCvFloodFillSpeckledCanvas)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace paint16
