#include "platform/fills.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics_state.h"
#include "platform/span_fill.h"

namespace paint16 {

using namespace graphics_internal;

void setfillstyle(int style, int c) {
  // An unknown style leaves the fill as it was rather than read past the table.
  if (style < 0 || style >= kFillStyleCount) return;
  session.graphics.fill_style = style;
  session.graphics.fill_colour = c & kColourMask;
}

void bar(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  top = std::max(top, 0);
  bottom = std::min(bottom, kScreenHeight - 1);
  for (int y = top; y <= bottom; ++y) fill_span(left, right, y);
  note_changed(left, top, right, bottom);
}

int fill_colour_at(int x, int y) { return pattern_colour(x, y); }

// Flood fill. The region is decided first, on a mask, and painted after: the
// pixels the pattern sets can then neither stop the fill nor let it leak.

void floodfill(int x, int y, int border) {
  border &= kColourMask;
  if (!on_screen(x, y) || pixel_at(x, y) == border) return;

  std::vector<std::uint8_t> inside(session.graphics.pixels.size(), 0);
  auto index = [](int px, int py) { return static_cast<std::size_t>(py) * kScreenWidth + static_cast<std::size_t>(px); };
  int top = y;
  int bottom = y;
  fill_spans(
      x, y, [&](int px, int py) { return !inside[index(px, py)] && pixel_at(px, py) != border; },
      [&](int py, int l, int r) {
        std::fill(inside.begin() + static_cast<std::ptrdiff_t>(index(l, py)),
                  inside.begin() + static_cast<std::ptrdiff_t>(index(r, py)) + 1, 1);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
      });
  for (int py = top; py <= bottom; ++py) {
    for (int px = 0; px < kScreenWidth; ++px) {
      if (inside[index(px, py)]) pixel_at(px, py) = pattern_colour(px, py);
    }
  }
  note_changed(0, top, kScreenWidth - 1, bottom);
}

}  // namespace paint16
