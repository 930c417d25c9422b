#include "storage/pixel_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/graphics.h"

namespace paint16 {

namespace {

constexpr std::uint8_t kLargestColour = WHITE;

// Each byte's stream form: its first and last byte and its length, so that
// writing one takes no branch on the colour.
struct StreamForm {
  std::array<std::uint8_t, 256> first;
  std::array<std::uint8_t, 256> last;
  std::array<std::uint8_t, 256> length;
};
constexpr StreamForm kStreamForm = [] {
  StreamForm form{};
  for (int c = 0; c < 256; ++c) {
    const bool pair = c == LIGHTGREEN;
    form.first[c] = static_cast<std::uint8_t>(pair ? kStreamPairFirst : c);
    form.last[c] = static_cast<std::uint8_t>(pair ? kStreamPairSecond : c);
    form.length[c] = pair ? 2 : 1;
  }
  return form;
}();

// Whether any of the eight bytes is colour 10: a byte that is 10 is zero
// after the exclusive or, and only a zero byte keeps its top bit after the
// borrow of the subtraction and the mask of the inverse.
inline bool has_light_green(std::uint64_t eight) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kTops = 0x8080808080808080;
  const std::uint64_t x = eight ^ (kOnes * LIGHTGREEN);
  return ((x - kOnes) & ~x & kTops) != 0;
}

// Writes the stream form of byte c at o and moves o past it.
inline void put_stream_form(std::uint8_t c, std::uint8_t*& o) {
  o[0] = kStreamForm.first[c];
  o[kStreamForm.length[c] - 1] = kStreamForm.last[c];
  o += kStreamForm.length[c];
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
  // One pass into a buffer of the final size. Most pictures have little
  // colour 10: eight colours without one are copied as they are, at once.
  Bytes out(colours.size() + static_cast<std::size_t>(std::count(colours.begin(), colours.end(), LIGHTGREEN)));
  std::uint8_t* o = out.data();
  const std::uint8_t* in = colours.data();
  const std::uint8_t* const end = in + colours.size();
  for (; end - in >= 8; in += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, in, 8);
    if (!has_light_green(eight)) {
      std::memcpy(o, &eight, 8);
      o += 8;
    } else {
      for (int k = 0; k < 8; ++k) put_stream_form(in[k], o);
    }
  }
  for (; in < end; ++in) put_stream_form(*in, o);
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

Bytes encode_rect(const Rect& r) {
  const bool on_screen = r.x1 >= 0 && r.y1 >= 0 && r.x2 < kScreenWidth && r.y2 < kScreenHeight;
  if (!on_screen || rect_pixel_count(r) == 0) return encode_pixels(read_rect_pixels(r));
  // Column by column, as read_rect_pixels gives them, but read along the
  // rows a band of columns at a time: a walk down one column would take
  // each pixel from another cache line.
  const auto width = static_cast<std::size_t>(r.x2 - r.x1 + 1), height = static_cast<std::size_t>(r.y2 - r.y1 + 1);
  const std::uint8_t* top = framebuffer().data() + static_cast<std::size_t>(r.y1) * kScreenWidth + r.x1;
  std::vector<std::uint8_t> columns(width * height);
  constexpr std::size_t kBand = 16;
  for (std::size_t band = 0; band < width; band += kBand) {
    const std::size_t n = std::min(kBand, width - band);
    for (std::size_t y = 0; y < height; ++y) {
      const std::uint8_t* row = top + y * kScreenWidth + band;
      std::uint8_t* to = columns.data() + band * height + y;
      for (std::size_t k = 0; k < n; ++k) to[k * height] = row[k];
    }
  }
  return encode_pixels(columns);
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
