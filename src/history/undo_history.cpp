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
#include "base/session.h"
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

// What the heap takes for a block of n bytes: n rounded up to 16 with a
// header of at most 16 (the malloc of glibc and of the browser build take
// less).
constexpr std::size_t heap_block(std::size_t n) { return n == 0 ? 0 : (n + 16 + 15) / 16 * 16; }
// A step's record with its share of the deque's blocks and of their map:
// under 8 bytes a step in blocks of 512 bytes or more.
constexpr std::size_t kRecordBytes = sizeof(HistoryStep) + 8;
constexpr std::size_t kNameFieldPixels = kNameField.area();
constexpr std::size_t step_bytes(const Rect& rect, bool with_name) {
  return kRecordBytes + heap_block(rect.area() + (with_name ? 2 * kNameFieldPixels : 0));
}
constexpr std::size_t kLargestStep = step_bytes(kScreenRect, true);
static_assert(kHistoryMinSteps * kLargestStep <= kHistoryBudget,
              "the budget must hold the promised number of steps of any size");

void tell_step_ended() {
  if (session.step_listener) session.step_listener();
}

const std::uint8_t* screen_row(int y) { return framebuffer().data() + static_cast<std::size_t>(y) * kScreenWidth; }
std::uint8_t* seen_row(int y) { return session.history.seen.data() + static_cast<std::size_t>(y) * kScreenWidth; }

void catch_up(const Rect& r);
void cut_seen(const Rect& r, std::uint8_t* out);
bool field_differs(const Rect& r);
void record(HistoryStep step);
void swap_rect(HistoryStep& step);
void show_name();

}  // namespace

void clear_history() {
  session.history.steps.clear();
  session.history.done = 0;
  session.history.bytes = 0;
  session.history.open = false;
  session.history.has_seen = false;
}

void begin_step() {
  if (session.history.open) return;
  session.history.open = true;
  Rect drawn = kEmptyRect;
  if (session.history.has_seen) {
    session.history.drawn.take(&drawn);
    catch_up(drawn);
  } else {
    session.history.drawn.open();
    session.history.seen = framebuffer();
    session.history.has_seen = true;
  }
  session.history.name = session.filename;
}

void end_step() {
  if (!session.history.open) return;
  session.history.open = false;
  Rect drawn = kEmptyRect;
  session.history.drawn.take(&drawn);
  HistoryStep step;
  step.rect = bounding_difference(session.history.seen, framebuffer(), drawn, kLeftOut);
  step.with_name = session.history.name != session.filename || field_differs(drawn);
  const bool changed = !step.rect.empty() || step.with_name;
  if (changed) {
    const std::size_t n = step.rect.area();
    step.pixels.reset(new std::uint8_t[n + (step.with_name ? 2 * kNameFieldPixels : 0)]);
    cut_seen(step.rect, step.pixels.get());
    if (step.with_name) {
      cut_seen(kNameField, step.pixels.get() + n);
      step.name_before = session.history.name;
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
  if (session.history.done == 0) return false;
  HistoryStep& step = session.history.steps[--session.history.done];
  swap_rect(step);
  if (step.with_name) {
    std::uint8_t* before = step.pixels.get() + step.rect.area();
    read_block(kNameField, before + kNameFieldPixels);
    write_block(kNameField, before);
    step.name_undone = session.filename;
    session.filename = step.name_before;
    show_name();
  }
  tell_step_ended();
  return true;
}

bool redo_step() {
  end_step();
  if (session.history.done == session.history.steps.size()) return false;
  HistoryStep& step = session.history.steps[session.history.done++];
  swap_rect(step);
  if (step.with_name) {
    write_block(kNameField, step.pixels.get() + step.rect.area() + kNameFieldPixels);
    session.filename = step.name_undone;
    show_name();
  }
  tell_step_ended();
  return true;
}

void set_step_listener(std::function<void()> listener) { session.step_listener = std::move(listener); }

std::size_t undo_steps() { return session.history.done; }
std::size_t redo_steps() { return session.history.steps.size() - session.history.done; }
std::size_t history_bytes() { return session.history.bytes; }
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
void record(HistoryStep step) {
  while (session.history.steps.size() > session.history.done) {
    session.history.bytes -= session.history.steps.back().bytes;
    session.history.steps.pop_back();
  }
  step.bytes = step_bytes(step.rect, step.with_name);
  session.history.bytes += step.bytes;
  session.history.steps.push_back(std::move(step));
  ++session.history.done;
  while (session.history.bytes > kHistoryBudget) {
    session.history.bytes -= session.history.steps.front().bytes;
    session.history.steps.pop_front();
    --session.history.done;
  }
}

// Swaps the pixels of the step's rectangle with the screen's, all but those
// of the left-out rectangles, where the screen keeps what it shows.
void swap_rect(HistoryStep& step) {
  if (step.rect.empty()) return;
  std::uint8_t* shown = session.history.scratch.data();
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
  if (has_device()) device().show_picture_name(session.filename.view());
}

}  // namespace
}  // namespace paint16
