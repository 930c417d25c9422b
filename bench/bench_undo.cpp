// The undo history with full-canvas changes: recording a step, undoing one,
// and the cost a run that changes nothing adds (a held button repeating a
// tool).
#include <benchmark/benchmark.h>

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
// each step, as choosing a colour does, so begin_step reads the canvas
// again: the worst case. Once the budget is full, each step also drops the
// oldest.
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

}  // namespace
}  // namespace paint16
