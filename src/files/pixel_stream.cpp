#include "files/pixel_stream.h"

#include <algorithm>

#include "platform/graphics.h"

namespace paint16 {

namespace {

constexpr std::uint8_t kLargestColour = WHITE;

}  // namespace

void put_stream_pixel(Bytes& out, int c) {
  if (c == LIGHTGREEN) {
    out.push_back(kStreamPairFirst);
    out.push_back(kStreamPairSecond);
  } else {
    out.push_back(static_cast<std::uint8_t>(c));
  }
}

Bytes encode_pixels(std::span<const std::uint8_t> colours) {
  Bytes out;
  out.reserve(colours.size() + colours.size() / 8);
  for (std::uint8_t c : colours) put_stream_pixel(out, c);
  return out;
}

std::vector<std::uint8_t> decode_pixels(std::span<const std::uint8_t> bytes, std::size_t count) {
  std::vector<std::uint8_t> colours;
  colours.reserve(std::min(count, bytes.size()));
  std::size_t i = 0;
  while (colours.size() < count && i < bytes.size()) {
    std::uint8_t b = bytes[i++];
    if (b == kStreamPairFirst && i < bytes.size() && bytes[i] == kStreamPairSecond) {
      ++i;
      b = LIGHTGREEN;
    }
    colours.push_back(b > kLargestColour ? kLargestColour : b);
  }
  return colours;
}

std::size_t rect_pixel_count(const Rect& r) {
  if (r.x2 < r.x1 || r.y2 < r.y1) return 0;
  return static_cast<std::size_t>(r.x2 - r.x1 + 1) * static_cast<std::size_t>(r.y2 - r.y1 + 1);
}

std::vector<std::uint8_t> read_rect_pixels(const Rect& r) {
  std::vector<std::uint8_t> colours;
  colours.reserve(rect_pixel_count(r));
  for_each_column_major(r, [&](int x, int y) { colours.push_back(static_cast<std::uint8_t>(getpixel(x, y))); });
  return colours;
}

Bytes encode_rect(const Rect& r) { return encode_pixels(read_rect_pixels(r)); }

void draw_rect_pixels(const Rect& r, std::span<const std::uint8_t> colours) {
  Framebuffer& fb = framebuffer();
  std::size_t k = 0;
  for_each_column_major(r, [&](int x, int y) {
    std::uint8_t c = k < colours.size() ? colours[k] : kLargestColour;
    ++k;
    if (on_screen(x, y)) fb[static_cast<std::size_t>(y) * kScreenWidth + x] = c;
  });
  mark_changed();
}

void draw_rect_from_stream(const Rect& r, std::span<const std::uint8_t> bytes) {
  draw_rect_pixels(r, decode_pixels(bytes, rect_pixel_count(r)));
}

}  // namespace paint16
