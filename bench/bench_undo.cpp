// The undo history with full-canvas changes: recording a step beside
// copying what it changed twice, undoing one, and the cost a run that
// changes nothing adds (a held button repeating a tool); and the heap a full
// history holds against what it counts.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "base/layout.h"
#include "bench_support.h"
#include "history/undo_history.h"
#include "platform/graphics.h"

namespace paint16 {
namespace {

void start() {
  bench::draw_stripes(16);
  clear_history();
}

// From begin_step to the end of end_step, with every pixel of the canvas
// bounds changed in between. Something is drawn outside the canvas before
// each step, as choosing a colour does, which begin_step takes in. Once the
// budget is full, each step also drops the oldest.
void BM_UndoRecordFullCanvasStep(benchmark::State& st) {
  start();
  int colour = 0;
  for (auto _ : st) {
    st.PauseTiming();
    colour = (colour + 1) % 16;
    putpixel(0, 0, colour);
    st.ResumeTiming();
    begin_step();
    st.PauseTiming();
    fill_solid(kCanvas, colour);
    st.ResumeTiming();
    end_step();
  }
  st.counters["steps_kept"] = static_cast<double>(undo_steps());
  st.counters["history_MiB"] = static_cast<double>(history_bytes()) / (1 << 20);
}
BENCHMARK(BM_UndoRecordFullCanvasStep)->Unit(benchmark::kMicrosecond);

// The peer of recording that step: the pixels of the canvas bounds copied
// twice, as read_block copies them, each time into a heap block that is kept
// as a history keeps its copies, the oldest dropped beyond the budget.
void BM_UndoPeerCopyFullCanvasTwice(benchmark::State& st) {
  start();
  constexpr std::size_t kBytes = std::size_t{551} * 361;
  std::deque<std::unique_ptr<std::uint8_t[]>> kept;
  for (auto _ : st) {
    for (int i = 0; i < 2; ++i) {
      kept.emplace_back(new std::uint8_t[kBytes]);
      read_block(kCanvas, kept.back().get());
      if (kept.size() * kBytes > kHistoryBudget) kept.pop_front();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UndoPeerCopyFullCanvasTwice)->Unit(benchmark::kMicrosecond);

// One undo of a step that changed the whole canvas bounds; the redo that
// puts it back for the next pass is not timed.
void BM_UndoFullCanvasStep(benchmark::State& st) {
  start();
  begin_step();
  fill_solid(kCanvas, RED);
  end_step();
  for (auto _ : st) {
    undo_step();
    st.PauseTiming();
    redo_step();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_UndoFullCanvasStep)->Unit(benchmark::kMicrosecond);

// A run that draws over the whole canvas without changing a pixel.
void BM_UndoUnchangedRun(benchmark::State& st) {
  start();
  fill_solid(kCanvas, RED);
  for (auto _ : st) {
    begin_step();
    st.PauseTiming();
    fill_solid(kCanvas, RED);
    st.ResumeTiming();
    end_step();
  }
}
BENCHMARK(BM_UndoUnchangedRun)->Unit(benchmark::kMicrosecond);

// The bytes of heap the process has in use.
double heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// Fills the budget with steps that each set one pixel, the most steps it
// holds, and reports the heap they take against what the history counts and
// its budget: heap_MiB must stay within budget_MiB.
void BM_UndoHeapOfAFullHistoryOfOnePixelSteps(benchmark::State& st) {
  for (auto _ : st) {
    start();
    begin_step();
    end_step();  // whatever the history allocates up front
    const double empty = heap_in_use();
    // Until the budget drops the first step.
    for (int i = 0;; ++i) {
      const std::size_t kept = undo_steps();
      const int x = kCanvas.x1 + i % 551;
      const int y = kCanvas.y1 + (i / 551) % 361;
      begin_step();
      putpixel(x, y, getpixel(x, y) + 1);
      end_step();
      if (undo_steps() <= kept) break;
    }
    const double held = heap_in_use() - empty;
    if (held > static_cast<double>(kHistoryBudget)) st.SkipWithError("the steps hold more heap than the budget");
    st.counters["steps_kept"] = static_cast<double>(undo_steps());
    st.counters["heap_MiB"] = held / (1 << 20);
    st.counters["counted_MiB"] = static_cast<double>(history_bytes()) / (1 << 20);
    st.counters["budget_MiB"] = static_cast<double>(kHistoryBudget) / (1 << 20);
    clear_history();
  }
}
BENCHMARK(BM_UndoHeapOfAFullHistoryOfOnePixelSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace paint16
