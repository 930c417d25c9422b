/*
 * Copies rectangles of pixels between the screen and flat arrays, by column or by row, and fills
 * them with one colour. The writing functions cut the rectangle to the screen first, skip the
 * input for what was cut off and pass the cut rectangle to note_changed at the end. The reading
 * ones keep the full size, so `out` needs room for every pixel of r, also those off the screen.
 */
#include "platform/pixel_blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "graphics_state.h"

namespace paint16 {

using namespace graphics_internal;

namespace {

// r cut to the screen; empty (x1 > x2 or y1 > y2) when it misses it.
Rect on_screen_part(const Rect& r) {
  return {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, kScreenWidth - 1), std::min(r.y2, kScreenHeight - 1)};
}

// Corners are included, so x1 == x2 is one pixel wide and not empty.
bool is_empty(const Rect& r) { return r.x1 > r.x2 || r.y1 > r.y2; }

}  // namespace

void fill_solid(const Rect& r, int c) {
  const Rect s = on_screen_part(r);
  // Cutting never lowers x1 or y1 and never raises x2 or y2, so an r that was already empty stops
  // here too.
  if (is_empty(s)) return;
  const auto colour = static_cast<std::uint8_t>(c & kColourMask);
  for (int y = s.y1; y <= s.y2; ++y) std::fill_n(&pixel_at(s.x1, y), s.x2 - s.x1 + 1, colour);
  note_changed(s);
}

void read_columns(const Rect& r, std::uint8_t* out) {
  if (is_empty(r)) return;
  const Rect s = on_screen_part(r);
  if (s != r) {
    // Part of it lies off the screen, where every pixel reads as 0.
    for (int x = r.x1; x <= r.x2; ++x)
      for (int y = r.y1; y <= r.y2; ++y) *out++ = static_cast<std::uint8_t>(getpixel(x, y));
    return;
  }
  for (int x = r.x1; x <= r.x2; ++x) {
    const std::uint8_t* from = &pixel_at(x, r.y1);
    for (int y = r.y1; y <= r.y2; ++y, from += kScreenWidth) *out++ = *from;
  }
}

void write_columns(const Rect& r, const std::uint8_t* in, std::size_t column_stride) {
  const Rect s = on_screen_part(r);
  if (is_empty(s)) return;
  // With r.x1 = -2, r.y1 = -3 and a stride of 10, `in` moves on by 20 and skip_top is 3: the pixel
  // at 0,0 comes from in[23].
  const std::size_t skip_top = static_cast<std::size_t>(s.y1 - r.y1);
  in += static_cast<std::size_t>(s.x1 - r.x1) * column_stride;
  for (int x = s.x1; x <= s.x2; ++x, in += column_stride) {
    const std::uint8_t* from = in + skip_top;
    std::uint8_t* to = &pixel_at(x, s.y1);
    for (int y = s.y1; y <= s.y2; ++y, to += kScreenWidth) *to = static_cast<std::uint8_t>(*from++ & kColourMask);
  }
  note_changed(s);
}

void read_block(const Rect& r, std::uint8_t* out) {
  // A reversed r must leave before its width is worked out, as a negative one would wrap round.
  if (is_empty(r)) return;
  const auto width = static_cast<std::size_t>(r.x2 - r.x1 + 1);
  for (int y = r.y1; y <= r.y2; ++y, out += width) {
    if (y < 0 || y >= kScreenHeight || r.x1 < 0 || r.x2 >= kScreenWidth) {
      for (int x = r.x1; x <= r.x2; ++x) out[x - r.x1] = static_cast<std::uint8_t>(getpixel(x, y));
    } else {
      std::copy_n(&pixel_at(r.x1, y), width, out);
    }
  }
}

void write_block(const Rect& r, const std::uint8_t* in) {
  const Rect s = on_screen_part(r);
  if (is_empty(s)) return;
  const auto width = static_cast<std::size_t>(r.x2 - r.x1 + 1);
  in += static_cast<std::size_t>(s.y1 - r.y1) * width + static_cast<std::size_t>(s.x1 - r.x1);
  for (int y = s.y1; y <= s.y2; ++y, in += width) {
    std::uint8_t* to = &pixel_at(s.x1, y);
    for (int k = 0; k <= s.x2 - s.x1; ++k) to[k] = static_cast<std::uint8_t>(in[k] & kColourMask);
  }
  note_changed(s);
}

}  // namespace paint16
