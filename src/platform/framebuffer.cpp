/*
 * Holds the drawing state the graphics layer shares and tracks what changed in it. note_changed
 * widens three separate accounts together, while each take function empties only its own, so one
 * reader never hides changes from another. The generation counter rises on every note_changed call
 * and is not reset here.
 */
#include "platform/framebuffer.h"

#include <algorithm>
#include <cstdint>

#include "graphics_state.h"
#include "platform/device.h"

namespace paint16 {

const std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

namespace graphics_internal {

GraphicsState state;

void note_changed(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  ++state.generation;
  x1 = std::max<std::int64_t>(x1, 0);
  y1 = std::max<std::int64_t>(y1, 0);
  x2 = std::min<std::int64_t>(x2, kScreenWidth - 1);
  y2 = std::min<std::int64_t>(y2, kScreenHeight - 1);
  // A rectangle wholly off the screen ends up inverted: x 700..710 clamps to 700..639. It raises
  // the generation but must not widen the accounts.
  if (x1 > x2 || y1 > y2) return;
  const Rect r{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2)};
  grow(state.changed, r);
  grow(state.history_changed, r);
  grow(state.timelapse_changed, r);
}

void note_changed(const Rect& r) { note_changed(r.x1, r.y1, r.x2, r.y2); }

}  // namespace graphics_internal

using namespace graphics_internal;

const Framebuffer& framebuffer() { return state.pixels; }
std::uint64_t frame_generation() { return state.generation; }

namespace {

bool take(Rect& changed, Rect* r) {
  // An account is empty while x1 exceeds x2; *r is then left untouched.
  if (changed.x1 > changed.x2) return false;
  *r = changed;
  changed = kNothingChanged;
  return true;
}

}  // namespace

bool take_changed_rect(Rect* r) { return take(state.changed, r); }
bool take_history_changed_rect(Rect* r) { return take(state.history_changed, r); }
bool take_timelapse_rect(Rect* r, bool keep) {
  if (keep) {
    if (state.timelapse_changed.x1 > state.timelapse_changed.x2) return false;
    *r = state.timelapse_changed;
    return true;
  }
  return take(state.timelapse_changed, r);
}

void initgraph(int* /*driver*/, int* /*mode*/, const char* /*path*/) {
  state.colour = WHITE;
  state.fill_style = SOLID_FILL;
  state.fill_colour = WHITE;
  // Clearing also marks the whole screen changed, so each account next yields the full 640x480.
  cleardevice();
}

void closegraph() {
  if (has_device()) device().close();
}

void cleardevice() {
  state.pixels.fill(BLACK);
  state.x = 0;
  state.y = 0;
  note_changed(0, 0, kScreenWidth - 1, kScreenHeight - 1);
}

void clearviewport() { cleardevice(); }

// Keeps the low four bits, so 17 becomes 1 and the colour stays a valid palette index.
void setcolor(int c) { state.colour = c & kColourMask; }
int getcolor() { return state.colour; }

}  // namespace paint16
