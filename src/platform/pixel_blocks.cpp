#include "platform/pixel_blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "graphics_state.h"

namespace paint16 {

using namespace graphics_internal;

void fill_solid(const Rect& r, int c) {
  const Rect s = r.intersected(kScreenRect);
  if (s.empty()) return;
  const auto colour = static_cast<std::uint8_t>(c & kColourMask);
  for (int y = s.y1; y <= s.y2; ++y) std::fill_n(&pixel_at(s.x1, y), s.width(), colour);
  note_changed(s);
}

void read_columns(const Rect& r, std::uint8_t* out) {
  if (r.empty()) return;
  const Rect s = r.intersected(kScreenRect);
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
  const Rect s = r.intersected(kScreenRect);
  if (s.empty()) return;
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
  if (r.empty()) return;
  const auto width = static_cast<std::size_t>(r.width());
  for (int y = r.y1; y <= r.y2; ++y, out += width) {
    if (y < 0 || y >= kScreenHeight || r.x1 < 0 || r.x2 >= kScreenWidth) {
      for (int x = r.x1; x <= r.x2; ++x) out[x - r.x1] = static_cast<std::uint8_t>(getpixel(x, y));
    } else {
      std::copy_n(&pixel_at(r.x1, y), width, out);
    }
  }
}

void write_block(const Rect& r, const std::uint8_t* in) {
  const Rect s = r.intersected(kScreenRect);
  if (s.empty()) return;
  const auto width = static_cast<std::size_t>(r.width());
  in += static_cast<std::size_t>(s.y1 - r.y1) * width + static_cast<std::size_t>(s.x1 - r.x1);
  const int columns = s.width();
  for (int y = s.y1; y <= s.y2; ++y, in += width) {
    std::uint8_t* to = &pixel_at(s.x1, y);
    for (int k = 0; k < columns; ++k) to[k] = static_cast<std::uint8_t>(in[k] & kColourMask);
  }
  note_changed(s);
}

}  // namespace paint16
