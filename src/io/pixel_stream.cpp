#include "io/pixel_stream.h"

#include <algorithm>
#include <array>

#include "platform/graphics.h"

namespace paint16 {

namespace {

constexpr std::uint8_t kLargestColour = WHITE;
// What a pixel becomes when the stream holds no colour for it: past the
// data's end, or a byte above the largest colour.
constexpr std::uint8_t kMissingColour = WHITE;

// Puts colour c in stream form at `out`; the end of what it put.
std::uint8_t* put_colour(std::uint8_t c, std::uint8_t* out) {
  if (c == LIGHTGREEN) {
    out[0] = kStreamPairFirst;
    out[1] = kStreamPairSecond;
    return out + 2;
  }
  out[0] = c;
  return out + 1;
}

// The stream of `count` colours of which `pairs` are colour 10.
Bytes stream_of(const std::uint8_t* colours, std::size_t count, std::size_t pairs) {
  Bytes out(count + pairs);
  std::uint8_t* to = out.data();
  for (std::size_t i = 0; i < count; ++i) to = put_colour(colours[i], to);
  return out;
}

}  // namespace

Bytes encode_pixels(std::span<const std::uint8_t> colours) {
  return stream_of(colours.data(), colours.size(),
                   static_cast<std::size_t>(std::count(colours.begin(), colours.end(), LIGHTGREEN)));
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
      colours[n] = b > kLargestColour ? kMissingColour : b;
    }
  }
  colours.resize(n);
  return colours;
}

std::vector<std::uint8_t> read_rect_pixels(const Rect& r) {
  std::vector<std::uint8_t> colours(r.area());
  read_columns(r, colours.data());
  return colours;
}

Bytes encode_rect(const Rect& r) {
  const bool on_screen = r.intersected(kScreenRect) == r;
  if (!on_screen || r.area() == 0) return encode_pixels(read_rect_pixels(r));
  const auto width = static_cast<std::size_t>(r.width()), height = static_cast<std::size_t>(r.height());
  const std::uint8_t* top = framebuffer().data() + static_cast<std::size_t>(r.y1) * kScreenWidth + r.x1;
  // Where each column's stream starts: a light green pixel takes two bytes.
  std::array<std::uint16_t, kScreenWidth> pairs{};
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = top + y * kScreenWidth;
    for (std::size_t x = 0; x < width; ++x) pairs[x] += row[x] == LIGHTGREEN;
  }
  std::array<std::size_t, kScreenWidth + 1> start{};
  for (std::size_t x = 0; x < width; ++x) start[x + 1] = start[x] + height + pairs[x];
  // The stream goes column by column, but the canvas is read along the
  // rows, eight columns at a time, each column written from where its
  // stream starts: a walk down a column reads a byte a row, where a row
  // gives eight.
  Bytes out(start[width]);
  constexpr std::size_t kBand = 8;
  for (std::size_t band = 0; band < width; band += kBand) {
    const std::size_t n = std::min(kBand, width - band);
    std::array<std::uint8_t*, kBand> to{};
    for (std::size_t k = 0; k < n; ++k) to[k] = out.data() + start[band + k];
    for (std::size_t y = 0; y < height; ++y) {
      const std::uint8_t* row = top + y * kScreenWidth + band;
      for (std::size_t k = 0; k < n; ++k) to[k] = put_colour(row[k], to[k]);
    }
  }
  return out;
}

void draw_rect_pixels(const Rect& r, std::span<const std::uint8_t> colours) {
  const std::size_t count = r.area();
  if (count == 0) return;
  const auto height = static_cast<std::size_t>(r.height());
  if (colours.size() >= count) {
    write_columns(r, colours.data(), height);
    return;
  }
  std::vector<std::uint8_t> padded(count, kMissingColour);
  std::copy(colours.begin(), colours.end(), padded.begin());
  write_columns(r, padded.data(), height);
}

void draw_rect_from_stream(const Rect& r, std::span<const std::uint8_t> bytes) {
  draw_rect_pixels(r, decode_pixels(bytes, r.area()));
}

}  // namespace paint16
