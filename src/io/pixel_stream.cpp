#include "io/pixel_stream.h"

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
  Bytes out(colours.size() + static_cast<std::size_t>(std::count(colours.begin(), colours.end(), LIGHTGREEN)));
  std::uint8_t* o = out.data();
  for (const std::uint8_t c : colours) {
    if (c == LIGHTGREEN) {
      *o++ = kStreamPairFirst;
      *o++ = kStreamPairSecond;
    } else {
      *o++ = c;
    }
  }
  return out;
}

std::vector<std::uint8_t> decode_pixels(std::span<const std::uint8_t> bytes, std::size_t count) {
  // Each pixel takes at least one byte, so the result fits in the smaller.
  std::vector<std::uint8_t> colours(std::min(count, bytes.size()));
  std::size_t n = 0;
  for (std::size_t at = 0; at < bytes.size() && n < colours.size(); ++at, ++n) {
    const std::uint8_t b = bytes[at];
    if (b == kStreamPairFirst && at + 1 < bytes.size() && bytes[at + 1] == kStreamPairSecond) {
      colours[n] = LIGHTGREEN;
      ++at;
    } else {
      colours[n] = b > kLargestColour ? kLargestColour : b;
    }
  }
  colours.resize(n);
  return colours;
}

std::size_t rect_pixel_count(const Rect& r) {
  if (r.x2 < r.x1 || r.y2 < r.y1) return 0;
  return static_cast<std::size_t>(r.x2 - r.x1 + 1) * static_cast<std::size_t>(r.y2 - r.y1 + 1);
}

std::vector<std::uint8_t> read_rect_pixels(const Rect& r) {
  std::vector<std::uint8_t> colours(rect_pixel_count(r));
  read_columns(r, colours.data());
  return colours;
}

Bytes encode_rect(const Rect& r) { return encode_pixels(read_rect_pixels(r)); }

void draw_rect_pixels(const Rect& r, std::span<const std::uint8_t> colours) {
  const std::size_t count = rect_pixel_count(r);
  if (count == 0) return;
  const auto height = static_cast<std::size_t>(r.y2 - r.y1 + 1);
  if (colours.size() >= count) {
    write_columns(r, colours.data(), height);
    return;
  }
  std::vector<std::uint8_t> padded(count, kLargestColour);
  std::copy(colours.begin(), colours.end(), padded.begin());
  write_columns(r, padded.data(), height);
}

void draw_rect_from_stream(const Rect& r, std::span<const std::uint8_t> bytes) {
  draw_rect_pixels(r, decode_pixels(bytes, rect_pixel_count(r)));
}

}  // namespace paint16
