#include "history/undo_history.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "base/layout.h"
#include "base/state.h"
#include "platform/graphics.h"

namespace paint16 {
namespace {

// The stretch of the menu bar that shows the picture's name, down to the row
// above the canvas: New paints it to row 39, Load to row 38.
constexpr Rect kNameField{kNameFieldLeft, kNameFieldTop, kNameFieldRight, kCanvas.y1 - 1};
// What a step can change on the screen.
constexpr std::array<Rect, 2> kWatched{kCanvas, kNameField};

constexpr Rect kNoRect{0, 0, -1, -1};

constexpr int width(const Rect& r) { return r.x2 - r.x1 + 1; }
constexpr std::size_t area(const Rect& r) {
  return r.x1 > r.x2 || r.y1 > r.y2 ? 0 : std::size_t(width(r)) * std::size_t(r.y2 - r.y1 + 1);
}

using Name = std::array<char, sizeof filename>;

// The part of one watched region that a step changed: the rectangle, and
// its pixels row by row before and after the step.
struct Patch {
  Rect rect = kNoRect;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
};

struct Step {
  std::array<Patch, kWatched.size()> patches;
  Name name_before{};
  Name name_after{};
  std::size_t bytes = 0;  // what the step counts against the budget
};

constexpr std::size_t watched_pixels() {
  std::size_t n = 0;
  for (const Rect& r : kWatched) n += area(r);
  return n;
}
constexpr std::size_t kLargestStep = sizeof(Step) + 2 * watched_pixels();
static_assert(kHistoryMinSteps * kLargestStep <= kHistoryBudget,
              "the budget must hold the promised number of steps of any size");

// A watched region as begin_step last saw it, row by row, and a buffer to
// read it again into.
struct Snapshot {
  std::vector<std::uint8_t> noted;
  std::vector<std::uint8_t> now;
};

struct History {
  std::deque<Step> steps;
  std::size_t done = 0;  // steps[0, done) can be undone, steps[done, end) redone
  std::size_t bytes = 0;
  std::array<Snapshot, kWatched.size()> snapshots;
  Name name{};
  bool open = false;  // begin_step has been called and end_step not yet
  bool noted = false;                  // the snapshots held the picture ...
  std::uint64_t noted_generation = 0;  // ... when the framebuffer was at this generation
};

History history;
std::function<void()> step_listener;

void tell_step_ended() {
  if (step_listener) step_listener();
}

// Names are compared up to their terminating zero.
bool same_name(const char* a, const char* b) { return std::strncmp(a, b, sizeof filename) == 0; }
Rect differing_rect(const Rect& region, const std::uint8_t* a, const std::uint8_t* b);
std::vector<std::uint8_t> cut(const Rect& region, const std::vector<std::uint8_t>& pixels, const Rect& r);
void record(Step step);
void put_back(const Step& step, bool undo);

}  // namespace

void clear_history() {
  history.steps.clear();
  history.done = 0;
  history.bytes = 0;
  history.open = false;
  history.noted = false;
}

void begin_step() {
  if (history.open) return;
  history.open = true;
  // When nothing has been drawn since the last step was noted (a held button
  // repeating a tool) the snapshots still hold the picture.
  if (!history.noted || history.noted_generation != frame_generation()) {
    for (std::size_t i = 0; i < kWatched.size(); ++i) {
      history.snapshots[i].noted.resize(area(kWatched[i]));
      read_block(kWatched[i], history.snapshots[i].noted.data());
    }
    history.noted = true;
    history.noted_generation = frame_generation();
  }
  std::memcpy(history.name.data(), filename, sizeof filename);
}

void end_step() {
  if (!history.open) return;
  history.open = false;
  Step step;
  bool changed = !same_name(history.name.data(), filename);
  if (history.noted_generation != frame_generation()) {
    for (std::size_t i = 0; i < kWatched.size(); ++i) {
      const Rect& region = kWatched[i];
      Snapshot& s = history.snapshots[i];
      s.now.resize(area(region));
      read_block(region, s.now.data());
      const Rect d = differing_rect(region, s.noted.data(), s.now.data());
      if (area(d) == 0) continue;
      step.patches[i] = Patch{d, cut(region, s.noted, d), cut(region, s.now, d)};
      std::swap(s.noted, s.now);
      changed = true;
    }
    history.noted_generation = frame_generation();
  }
  if (!changed) return;
  step.name_before = history.name;
  std::memcpy(step.name_after.data(), filename, sizeof filename);
  record(std::move(step));
  tell_step_ended();
}

bool undo_step() {
  end_step();
  if (history.done == 0) return false;
  put_back(history.steps[--history.done], /*undo=*/true);
  tell_step_ended();
  return true;
}

bool redo_step() {
  end_step();
  if (history.done == history.steps.size()) return false;
  put_back(history.steps[history.done++], /*undo=*/false);
  tell_step_ended();
  return true;
}

void set_step_listener(std::function<void()> listener) { step_listener = std::move(listener); }

std::size_t undo_steps() { return history.done; }
std::size_t redo_steps() { return history.steps.size() - history.done; }
std::size_t history_bytes() { return history.bytes; }
std::size_t largest_step_bytes() { return kLargestStep; }

namespace {

// The bounding rectangle, in screen coordinates, of the pixels where two
// row-by-row copies of `region` differ; empty when they are equal.
Rect differing_rect(const Rect& region, const std::uint8_t* a, const std::uint8_t* b) {
  const std::size_t w = static_cast<std::size_t>(width(region));
  const int h = region.y2 - region.y1 + 1;
  const auto row_differs = [&](int y) { return std::memcmp(a + y * w, b + y * w, w) != 0; };
  int top = 0;
  while (top < h && !row_differs(top)) ++top;
  if (top == h) return kNoRect;
  int bottom = h - 1;
  while (!row_differs(bottom)) --bottom;
  std::size_t left = w;
  std::size_t right = 0;  // column 0 needs no test of its own: the left scan finds it
  for (int y = top; y <= bottom; ++y) {
    if (!row_differs(y)) continue;
    const std::uint8_t* ra = a + y * w;
    const std::uint8_t* rb = b + y * w;
    // Only columns outside those already found can widen the rectangle.
    for (std::size_t x = 0; x < left; ++x) {
      if (ra[x] != rb[x]) {
        left = x;
        break;
      }
    }
    for (std::size_t x = w - 1; x > right; --x) {
      if (ra[x] != rb[x]) {
        right = x;
        break;
      }
    }
  }
  return {region.x1 + static_cast<int>(left), region.y1 + top, region.x1 + static_cast<int>(right),
          region.y1 + bottom};
}

// The pixels of r, row by row, out of a row-by-row copy of `region`.
std::vector<std::uint8_t> cut(const Rect& region, const std::vector<std::uint8_t>& pixels, const Rect& r) {
  const std::size_t stride = static_cast<std::size_t>(width(region));
  const std::size_t w = static_cast<std::size_t>(width(r));
  std::vector<std::uint8_t> out(area(r));
  for (int y = r.y1; y <= r.y2; ++y) {
    std::memcpy(out.data() + static_cast<std::size_t>(y - r.y1) * w,
                pixels.data() + static_cast<std::size_t>(y - region.y1) * stride +
                    static_cast<std::size_t>(r.x1 - region.x1),
                w);
  }
  return out;
}

// Adds a step after the last one done: the steps that could have been
// redone go, and then the oldest while the budget is exceeded.
void record(Step step) {
  while (history.steps.size() > history.done) {
    history.bytes -= history.steps.back().bytes;
    history.steps.pop_back();
  }
  step.bytes = sizeof(Step);
  for (const Patch& p : step.patches) step.bytes += p.before.size() + p.after.size();
  history.bytes += step.bytes;
  history.steps.push_back(std::move(step));
  ++history.done;
  while (history.bytes > kHistoryBudget) {
    history.bytes -= history.steps.front().bytes;
    history.steps.pop_front();
    --history.done;
  }
}

// Writes back the pixels of a step as they were before it (undo) or after
// it, and the name when the step changed it: a name that Save gave the
// picture since stays otherwise.
void put_back(const Step& step, bool undo) {
  for (const Patch& p : step.patches) {
    if (area(p.rect) != 0) write_block(p.rect, (undo ? p.before : p.after).data());
  }
  if (!same_name(step.name_before.data(), step.name_after.data())) {
    std::memcpy(filename, (undo ? step.name_before : step.name_after).data(), sizeof filename);
  }
  // The next begin_step reads the picture again.
  history.noted = false;
}

}  // namespace
}  // namespace paint16
