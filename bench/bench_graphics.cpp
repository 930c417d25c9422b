// Costs of the graphics layer's hot paths: per-pixel access, which other
// modules call for every pixel they touch, and the whole-area fills.
#include <benchmark/benchmark.h>

#include "platform/graphics.h"

namespace paint16 {
namespace {

void BM_PutGetPixelFullScreen(benchmark::State& st) {
  initgraph(nullptr, nullptr, "");
  for (auto _ : st) {
    int sum = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // Each pass raises every colour by one, so the next pass reads what this one wrote. A
        // pixel costs two reads and one write but counts as one item.
        putpixel(x, y, getpixel(x, y) + 1);
        sum += getpixel(x, y);
      }
    }
    // Without a use of the sum, the optimiser could drop the second read of each pixel.
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_PutGetPixelFullScreen);

void BM_BarFullScreenPattern(benchmark::State& st) {
  initgraph(nullptr, nullptr, "");
  setfillstyle(XHATCH_FILL, RED);
  for (auto _ : st) {
    bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_BarFullScreenPattern);

void BM_FloodFillFullScreen(benchmark::State& st) {
  initgraph(nullptr, nullptr, "");
  setfillstyle(HATCH_FILL, GREEN);
  for (auto _ : st) {
    // WHITE is the border, not the fill colour. Nothing here draws white, and the green left by
    // one pass is no border either, so each pass can cover the whole screen again.
    floodfill(320, 240, WHITE);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_FloodFillFullScreen);

// A comb of walls open at alternate ends: the fill snakes through every lane.
void BM_FloodFillSerpentine(benchmark::State& st) {
  initgraph(nullptr, nullptr, "");
  setcolor(WHITE);
  for (int x = 4; x < kScreenWidth; x += 4) {
    // The wall at x = 4 (4 / 4 = 1, odd) leaves y = 0 open, and the one at x = 8 leaves the bottom
    // row open. From the seed at (1, 1) the fill must go over the first wall, down the three-pixel
    // lane and under the second.
    if ((x / 4) % 2 == 0) {
      line(x, 0, x, kScreenHeight - 2);
    } else {
      line(x, 1, x, kScreenHeight - 1);
    }
  }
  setfillstyle(SOLID_FILL, GREEN);
  for (auto _ : st) {
    floodfill(1, 1, WHITE);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloodFillSerpentine);

void BM_Circle(benchmark::State& st) {
  initgraph(nullptr, nullptr, "");
  const int r = static_cast<int>(st.range(0));
  for (auto _ : st) {
    circle(320, 240, r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Circle)->Arg(8)->Arg(200);

void BM_PiesliceFull(benchmark::State& st) {
  initgraph(nullptr, nullptr, "");
  setfillstyle(SLASH_FILL, BLUE);
  for (auto _ : st) {
    pieslice(320, 240, 0, 360, 200);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PiesliceFull);

void BM_SectorFull(benchmark::State& st) {
  initgraph(nullptr, nullptr, "");
  setfillstyle(SOLID_FILL, BLUE);
  for (auto _ : st) {
    // Radii 300 and 200 span x 20 to 620 and y 40 to 440.
    sector(320, 240, 0, 360, 300, 200);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SectorFull);

void BM_OuttextLine(benchmark::State& st) {
  initgraph(nullptr, nullptr, "");
  for (auto _ : st) {
    // outtext moves the current position on past the text, so without this reset each pass would
    // start further right.
    moveto(0, 100);
    outtext("The quick brown fox jumps over the lazy dog 0123456789");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OuttextLine);

}  // namespace
}  // namespace paint16
