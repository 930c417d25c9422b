#include "io/pixel_stream.h"

#include <algorithm>
#include <array>

#include "platform/graphics.h"

namespace paint16 {

namespace {

constexpr std::uint8_t kLargestColour = WHITE;

// Each byte's first byte in the stream: itself, or 13 for colour 10.
constexpr std::array<std::uint8_t, 256> kFirstByte = [] {
  std::array<std::uint8_t, 256> first{};
  for (int c = 0; c < 256; ++c) first[c] = static_cast<std::uint8_t>(c == LIGHTGREEN ? kStreamPairFirst : c);
  return first;
}();

// Writes `count` colours, `stride` bytes apart, in stream form at `out`,
// which holds their stream and one byte more: the second byte of a pair is
// stored after every colour and kept only after colour 10, so no branch
// depends on the colour. Gives the end of the stream.
std::uint8_t* put_stream(const std::uint8_t* colours, std::size_t count, std::size_t stride, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t c = colours[i * stride];
    out[0] = kFirstByte[c];
    out[1] = kStreamPairSecond;
    out += 1 + static_cast<std::size_t>(c == LIGHTGREEN);
  }
  return out;
}

// The stream of `count` colours of which `pairs` are colour 10.
Bytes stream_of(const std::uint8_t* colours, std::size_t count, std::size_t pairs) {
  if (count == 0) return {};
  Bytes out(count + pairs + 1);
  put_stream(colours, count, 1, out.data());
  out.pop_back();
  return out;
}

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

Bytes encode_rect(const Rect& r) {
  const bool on_screen = r.x1 >= 0 && r.y1 >= 0 && r.x2 < kScreenWidth && r.y2 < kScreenHeight;
  if (!on_screen || rect_pixel_count(r) == 0) return encode_pixels(read_rect_pixels(r));
  const auto width = static_cast<std::size_t>(r.x2 - r.x1 + 1), height = static_cast<std::size_t>(r.y2 - r.y1 + 1);
  const std::uint8_t* top = framebuffer().data() + static_cast<std::size_t>(r.y1) * kScreenWidth + r.x1;
  // The stream's length first, counted along the rows, so that the stream
  // is written in one walk down the columns, straight into a buffer of its
  // size.
  std::size_t pairs = 0;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = top + y * kScreenWidth;
    unsigned in_row = 0;  // a count the compiler keeps in vector lanes
    for (std::size_t x = 0; x < width; ++x) in_row += row[x] == LIGHTGREEN;
    pairs += in_row;
  }
  Bytes out(width * height + pairs + 1);
  std::uint8_t* to = out.data();
  for (std::size_t x = 0; x < width; ++x) to = put_stream(top + x, height, kScreenWidth, to);
  out.pop_back();
  return out;
}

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
