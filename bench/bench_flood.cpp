// The flood fill over the whole white canvas interior, with OpenCV's
// 4-connected flood fill on the same screen beside it when it is there.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/layout.h"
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

long pixels_of(int c) {
  long n = 0;
  for (const auto p : framebuffer()) n += p == c;
  return n;
}

// Each pass fills the interior back and forth between white and red, so
// every pass recolours all of it and nothing has to be reset in between.
void BM_FloodFillCanvas(benchmark::State& st) {
  draw_canvas();
  ffill(kSeedX, kSeedY, WHITE, RED);
  if (pixels_of(RED) != kInteriorPixels) st.SkipWithError("the fill missed pixels of the interior");
  int from = RED;
  int to = WHITE;
  for (auto _ : st) {
    ffill(kSeedX, kSeedY, from, to);
    std::swap(from, to);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kInteriorPixels);
}
BENCHMARK(BM_FloodFillCanvas)->Unit(benchmark::kMicrosecond);

#ifdef PAINT16_HAVE_OPENCV
void BM_OpenCvFloodFillCanvas(benchmark::State& st) {
  draw_canvas();
  // OpenCV fills its own copy of the same screen.
  cv::Mat screen = cv::Mat(kScreenHeight, kScreenWidth, CV_8UC1, const_cast<std::uint8_t*>(framebuffer().data())).clone();
  const int filled = cv::floodFill(screen, cv::Point(kSeedX, kSeedY), cv::Scalar(RED), nullptr,
                                   cv::Scalar(), cv::Scalar(), 4);
  if (filled != kInteriorPixels) st.SkipWithError("OpenCV filled another area");
  int to = WHITE;
  for (auto _ : st) {
    benchmark::DoNotOptimize(cv::floodFill(screen, cv::Point(kSeedX, kSeedY), cv::Scalar(to),
                                           nullptr, cv::Scalar(), cv::Scalar(), 4));
    to = to == WHITE ? RED : WHITE;
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kInteriorPixels);
}
BENCHMARK(BM_OpenCvFloodFillCanvas)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace paint16
