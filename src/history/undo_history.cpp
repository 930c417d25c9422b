#include "history/undo_history.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

#include "base/geometry.h"
#include "base/layout.h"
#include "base/state.h"
#include "platform/device.h"
#include "platform/graphics.h"

namespace paint16 {
namespace {

// The stretch of the menu bar that shows the picture's name, down to the row
// above the canvas, as New and Save paint it; Load stops a row short.
constexpr Rect kNameField{kNameFieldLeft, kNameFieldTop, kNameFieldRight, kNameFieldBottom};
// What the rectangle of a step leaves out: the name field, which a step
// keeps whole with the name, and the indicators of the current choice. In
// order of their left edges; no two of them share a column.
constexpr std::array<Rect, 3> kLeftOut{kColourBox, kNameField, kPatternPreview};

// One step. Its pixels are one heap block: first the rectangle's, row by
// row, as the screen does not show them now (before the step while it is
// done, as at its undo while it is undone); then, for a step with the name,
// the name field before the step and the name field at its last undo.
struct Step {
  Rect rect = kEmptyRect;     // bounds every pixel it changed outside kLeftOut
  bool with_name = false;  // it changed the name or the name field
  PictureName name_before;
  PictureName name_undone;  // the name at the step's last undo
  std::unique_ptr<std::uint8_t[]> pixels;
  std::size_t bytes = 0;  // what the step counts against the budget
};

// What the heap takes for a block of n bytes: n rounded up to 16 with a
// header of at most 16 (the malloc of glibc and of the browser build take
// less).
constexpr std::size_t heap_block(std::size_t n) { return n == 0 ? 0 : (n + 16 + 15) / 16 * 16; }
// A step's record with its share of the deque's blocks and of their map:
// under 8 bytes a step in blocks of 512 bytes or more.
constexpr std::size_t kRecordBytes = sizeof(Step) + 8;
constexpr std::size_t kNameFieldPixels = kNameField.area();
constexpr std::size_t step_bytes(const Rect& rect, bool with_name) {
  return kRecordBytes + heap_block(rect.area() + (with_name ? 2 * kNameFieldPixels : 0));
}
constexpr std::size_t kLargestStep = step_bytes(kScreenRect, true);
static_assert(kHistoryMinSteps * kLargestStep <= kHistoryBudget,
              "the budget must hold the promised number of steps of any size");

struct History {
  std::deque<Step> steps;
  std::size_t done = 0;  // steps[0, done) can be undone, steps[done, end) redone
  std::size_t bytes = 0;
  // The screen as the history last saw it. Once it has, it sees every
  // change since through its account.
  Framebuffer seen{};
  bool has_seen = false;
  ChangeAccount drawn;
  Framebuffer scratch{};  // a rectangle of the screen while undo or redo swaps it
  PictureName name;       // the picture's name at begin_step
  bool open = false;      // begin_step has been called and end_step not yet
};

History history;
std::function<void()> step_listener;

void tell_step_ended() {
  if (step_listener) step_listener();
}

const std::uint8_t* screen_row(int y) { return framebuffer().data() + static_cast<std::size_t>(y) * kScreenWidth; }
std::uint8_t* seen_row(int y) { return history.seen.data() + static_cast<std::size_t>(y) * kScreenWidth; }

void catch_up(const Rect& r);
void cut_seen(const Rect& r, std::uint8_t* out);
bool field_differs(const Rect& r);
void record(Step step);
void swap_rect(Step& step);
void show_name();

}  // namespace

void clear_history() {
  history.steps.clear();
  history.done = 0;
  history.bytes = 0;
  history.open = false;
  history.has_seen = false;
}

void begin_step() {
  if (history.open) return;
  history.open = true;
  Rect drawn = kEmptyRect;
  if (history.has_seen) {
    history.drawn.take(&drawn);
    catch_up(drawn);
  } else {
    history.drawn.open();
    history.seen = framebuffer();
    history.has_seen = true;
  }
  history.name = filename;
}

void end_step() {
  if (!history.open) return;
  history.open = false;
  Rect drawn = kEmptyRect;
  history.drawn.take(&drawn);
  Step step;
  step.rect = bounding_difference(history.seen, framebuffer(), drawn, kLeftOut);
  step.with_name = history.name != filename || field_differs(drawn);
  const bool changed = !step.rect.empty() || step.with_name;
  if (changed) {
    const std::size_t n = step.rect.area();
    step.pixels.reset(new std::uint8_t[n + (step.with_name ? 2 * kNameFieldPixels : 0)]);
    cut_seen(step.rect, step.pixels.get());
    if (step.with_name) {
      cut_seen(kNameField, step.pixels.get() + n);
      step.name_before = history.name;
    }
  }
  // What was drawn and differs from `seen` lies in the step's rectangle and
  // the left-out rectangles.
  catch_up(step.rect);
  for (const Rect& r : kLeftOut) catch_up(r.intersected(drawn));
  if (!changed) return;
  record(std::move(step));
  tell_step_ended();
}

bool undo_step() {
  end_step();
  if (history.done == 0) return false;
  Step& step = history.steps[--history.done];
  swap_rect(step);
  if (step.with_name) {
    std::uint8_t* before = step.pixels.get() + step.rect.area();
    read_block(kNameField, before + kNameFieldPixels);
    write_block(kNameField, before);
    step.name_undone = filename;
    filename = step.name_before;
    show_name();
  }
  tell_step_ended();
  return true;
}

bool redo_step() {
  end_step();
  if (history.done == history.steps.size()) return false;
  Step& step = history.steps[history.done++];
  swap_rect(step);
  if (step.with_name) {
    write_block(kNameField, step.pixels.get() + step.rect.area() + kNameFieldPixels);
    filename = step.name_undone;
    show_name();
  }
  tell_step_ended();
  return true;
}

void set_step_listener(std::function<void()> listener) { step_listener = std::move(listener); }

std::size_t undo_steps() { return history.done; }
std::size_t redo_steps() { return history.steps.size() - history.done; }
std::size_t history_bytes() { return history.bytes; }
std::size_t largest_step_bytes() { return kLargestStep; }

namespace {

// Copies the pixels of r, row by row, out of `seen`.
void cut_seen(const Rect& r, std::uint8_t* out) {
  for (int y = r.y1; y <= r.y2; ++y, out += r.width()) std::memcpy(out, seen_row(y) + r.x1, r.width());
}

// Copies the pixels of r from the screen into `seen`.
void catch_up(const Rect& r) {
  if (r.empty()) return;
  for (int y = r.y1; y <= r.y2; ++y) std::memcpy(seen_row(y) + r.x1, screen_row(y) + r.x1, r.width());
}

// Whether the name field differs from `seen` within r.
bool field_differs(const Rect& r) {
  const Rect f = r.intersected(kNameField);
  if (f.empty()) return false;
  for (int y = f.y1; y <= f.y2; ++y) {
    if (std::memcmp(seen_row(y) + f.x1, screen_row(y) + f.x1, f.width()) != 0) return true;
  }
  return false;
}

// Adds a step after the last one done: the steps that could have been
// redone go, and then the oldest while the budget is exceeded.
void record(Step step) {
  while (history.steps.size() > history.done) {
    history.bytes -= history.steps.back().bytes;
    history.steps.pop_back();
  }
  step.bytes = step_bytes(step.rect, step.with_name);
  history.bytes += step.bytes;
  history.steps.push_back(std::move(step));
  ++history.done;
  while (history.bytes > kHistoryBudget) {
    history.bytes -= history.steps.front().bytes;
    history.steps.pop_front();
    --history.done;
  }
}

// Swaps the pixels of the step's rectangle with the screen's, all but those
// of the left-out rectangles, where the screen keeps what it shows.
void swap_rect(Step& step) {
  if (step.rect.empty()) return;
  std::uint8_t* shown = history.scratch.data();
  read_block(step.rect, shown);
  write_block(step.rect, step.pixels.get());
  for (const Rect& r : kLeftOut) {
    const Rect keep = r.intersected(step.rect);
    if (keep.empty()) continue;
    for (int y = keep.y1; y <= keep.y2; ++y) {
      write_block({keep.x1, y, keep.x2, y}, shown + static_cast<std::size_t>(y - step.rect.y1) * step.rect.width() +
                                                static_cast<std::size_t>(keep.x1 - step.rect.x1));
    }
  }
  std::memcpy(step.pixels.get(), shown, step.rect.area());
}

// The window's title and the page's follow the name, as they do on New and
// Load.
void show_name() {
  if (has_device()) device().show_picture_name(filename.view());
}

}  // namespace
}  // namespace paint16
