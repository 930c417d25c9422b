#include "files/pixel_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "platform/graphics.h"

namespace paint16 {

namespace {

constexpr std::uint8_t kLargestColour = WHITE;
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Streams are taken a word of eight bytes at a time; which bytes need a
// second look (13 and anything above 15 when reading, colour 10 when
// writing) is found with a few word operations.
constexpr std::size_t kWord = sizeof(std::uint64_t);
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowNibbles = 0x0f0f0f0f0f0f0f0full;
constexpr std::uint64_t kNibbleCarry = 0x7f7f7f7f7f7f7f7full;  // carries a nibble above 0 into the high bit

// Rectangles move between the screen and column order in bands this many
// columns wide, by blocks of 8 by 8 pixels turned in registers, so that
// both sides are read and written a word at a time.
constexpr int kTileColumns = 8;

std::uint64_t load_word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The high bit of each byte of w that equals b, exact up to the lowest one
// (above it a borrow may mark more); 0 when none does.
std::uint64_t bytes_equal(std::uint64_t w, std::uint8_t b) {
  const std::uint64_t v = w ^ (kOnes * b);
  return (v - kOnes) & ~v & kHighBits;
}

// The high bit of each byte of w above 15.
std::uint64_t bytes_above_colours(std::uint64_t w) {
  return (((w >> 4) & kLowNibbles) + kNibbleCarry) & kHighBits;
}

// How many bytes of the word come before the first one marked in `marks`
// (not 0), in memory order.
std::size_t bytes_before(std::uint64_t marks) {
  if constexpr (kLittleEndian) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  }
}

// Longer stretches in which no byte needs a second look go in one copy,
// tested with the compiler's vector types, 16 bytes at a time.
using Vec16 = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kVec = sizeof(Vec16);
constexpr std::size_t kRun = 2 * kVec;

Vec16 load_vec(const std::uint8_t* p) {
  Vec16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// True when any lane of a comparison result is set.
template <class Mask>
bool any_lane(Mask m) {
  std::uint64_t half[2];
  static_assert(sizeof m == sizeof half);
  std::memcpy(half, &m, sizeof half);
  return (half[0] | half[1]) != 0;
}

// No 13 and nothing above 15 in the kRun bytes from p: each is one pixel.
bool plain_stream_run(const std::uint8_t* p) {
  const Vec16 a = load_vec(p);
  const Vec16 b = load_vec(p + kVec);
  return !any_lane((a == kStreamPairFirst) | (a > kLargestColour) | (b == kStreamPairFirst) | (b > kLargestColour));
}

// No 10 in the kRun colours from p: each is one byte of the stream.
bool plain_colour_run(const std::uint8_t* p) {
  const Vec16 a = load_vec(p);
  const Vec16 b = load_vec(p + kVec);
  constexpr std::uint8_t kPair = LIGHTGREEN;
  return !any_lane((a == kPair) | (b == kPair));
}

bool inside_screen(const Rect& r) {
  return r.x1 >= 0 && r.y1 >= 0 && r.x2 < kScreenWidth && r.y2 < kScreenHeight;
}

// The screen from pixel (x, y) on, row by row.
std::uint8_t* screen_at(int x, int y) {
  return framebuffer().data() + static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
}

// Turns the 8 by 8 block of bytes in w over its diagonal: byte c of word
// k (in memory order, on a little-endian machine) becomes byte k of word
// c. Swaps bytes, then pairs of bytes, then halves between the words.
[[gnu::always_inline]] inline void transpose8(std::uint64_t (&w)[8]) {
  for (int k = 0; k < 8; k += 2) {
    const std::uint64_t t = ((w[k] >> 8) ^ w[k + 1]) & 0x00ff00ff00ff00ffull;
    w[k + 1] ^= t;
    w[k] ^= t << 8;
  }
  for (int k : {0, 1, 4, 5}) {
    const std::uint64_t t = ((w[k] >> 16) ^ w[k + 2]) & 0x0000ffff0000ffffull;
    w[k + 2] ^= t;
    w[k] ^= t << 16;
  }
  for (int k = 0; k < 4; ++k) {
    const std::uint64_t t = ((w[k] >> 32) ^ w[k + 4]) & 0x00000000ffffffffull;
    w[k + 4] ^= t;
    w[k] ^= t << 32;
  }
}

// Moves the band of columns x0..x0+width-1 (width <= kTileColumns) of rows
// y1..y1+height-1 between the screen and column order in `cols`.
template <bool kToScreen>
void move_band(int x0, int y1, std::size_t height, int width,
               std::conditional_t<kToScreen, const std::uint8_t*, std::uint8_t*> cols) {
  std::uint8_t* row = screen_at(x0, y1);
  std::size_t y = 0;
  if (kLittleEndian && width == kTileColumns) {
    for (; y + 8 <= height; y += 8) {
      std::uint8_t* rows = row + y * kScreenWidth;
      std::uint64_t w[8];
      for (int k = 0; k < 8; ++k) {
        w[k] = load_word(kToScreen ? cols + static_cast<std::size_t>(k) * height + y : rows + k * kScreenWidth);
      }
      transpose8(w);
      for (int k = 0; k < 8; ++k) {
        if constexpr (kToScreen) {
          std::memcpy(rows + k * kScreenWidth, &w[k], kWord);
        } else {
          std::memcpy(cols + static_cast<std::size_t>(k) * height + y, &w[k], kWord);
        }
      }
    }
  }
  for (; y < height; ++y) {
    for (int c = 0; c < width; ++c) {
      if constexpr (kToScreen) {
        row[y * kScreenWidth + c] = cols[static_cast<std::size_t>(c) * height + y];
      } else {
        cols[static_cast<std::size_t>(c) * height + y] = row[y * kScreenWidth + c];
      }
    }
  }
}

template <bool kToScreen>
void move_columns(const Rect& r, std::conditional_t<kToScreen, const std::uint8_t*, std::uint8_t*> cols) {
  const auto height = static_cast<std::size_t>(r.y2 - r.y1 + 1);
  for (int x0 = r.x1; x0 <= r.x2; x0 += kTileColumns) {
    const int width = std::min(kTileColumns, r.x2 - x0 + 1);
    move_band<kToScreen>(x0, r.y1, height, width, cols + static_cast<std::size_t>(x0 - r.x1) * height);
  }
}

// Copies the pixels of r (on the screen, not empty) to `out` column by column.
void gather_columns(const Rect& r, std::uint8_t* out) { move_columns<false>(r, out); }

// Sets the pixels of r (on the screen, not empty) from `in`, column by column.
void scatter_columns(const Rect& r, const std::uint8_t* in) { move_columns<true>(r, in); }

// Decodes at most `want` pixels from bytes[at..] into `out`, moving `at`
// past the bytes taken; the number decoded, fewer when the data ends first.
// Plain stretches are copied; a word with bytes to look at is sorted out
// byte by byte, and near either end one pixel is taken at a time.
std::size_t decode_into(std::span<const std::uint8_t> bytes, std::size_t& at, std::uint8_t* out,
                        std::size_t want) {
  const std::size_t size = bytes.size();
  const std::uint8_t* in = bytes.data();
  std::size_t n = 0;
  std::size_t i = at;
  while (n < want && i < size) {
    if (n + kRun <= want && i + kRun <= size && plain_stream_run(in + i)) {
      std::memcpy(out + n, in + i, kRun);
      n += kRun;
      i += kRun;
      continue;
    }
    if (n + kWord <= want && i + kWord <= size) {
      // Up to the first 13 or byte above 15, each byte is its own pixel.
      const std::uint64_t w = load_word(in + i);
      const std::uint64_t marks = bytes_equal(w, kStreamPairFirst) | bytes_above_colours(w);
      std::memcpy(out + n, &w, kWord);
      if (marks == 0) {
        n += kWord;
        i += kWord;
        continue;
      }
      if (i + kWord < size) {
        // Every 13 followed by 10 starts a pair, and every 10 after a 13
        // ends one, so the word's bytes are sorted out one by one with no
        // branch: each gives a pixel unless it ends a pair begun before it.
        std::uint8_t prev = 0;
        for (std::size_t k = 0; k < kWord; ++k) {
          const std::uint8_t b = in[i + k];
          const bool pair = b == kStreamPairFirst && in[i + k + 1] == kStreamPairSecond;
          const bool second = b == kStreamPairSecond && prev == kStreamPairFirst;
          out[n] = pair ? std::uint8_t{LIGHTGREEN} : std::min(b, kLargestColour);
          n += !second;
          prev = b;
        }
        // A pair begun by the word's last byte ends in the next one.
        i += kWord + (in[i + kWord - 1] == kStreamPairFirst && in[i + kWord] == kStreamPairSecond);
        continue;
      }
      const std::size_t plain = bytes_before(marks);
      n += plain;
      i += plain;
    }
    std::uint8_t b = in[i++];
    if (b == kStreamPairFirst && i < size && in[i] == kStreamPairSecond) {
      ++i;
      b = LIGHTGREEN;
    }
    out[n++] = b > kLargestColour ? kLargestColour : b;
  }
  at = i;
  return n;
}

// Appends the stream form of colours[0..n) at `o`, which has room for it;
// returns the end of what was written.
std::uint8_t* encode_into(const std::uint8_t* in, std::size_t n, std::uint8_t* o) {
  std::size_t i = 0;
  while (i < n) {
    if (i + kRun <= n && plain_colour_run(in + i)) {
      std::memcpy(o, in + i, kRun);
      o += kRun;
      i += kRun;
      continue;
    }
    if (i + kWord <= n) {
      // Up to the first 10, each colour is its own byte.
      const std::uint64_t w = load_word(in + i);
      const std::uint64_t marks = bytes_equal(w, LIGHTGREEN);
      std::memcpy(o, &w, kWord);  // there is room: at least kWord pixels remain
      if (marks == 0) {
        o += kWord;
        i += kWord;
        continue;
      }
      const std::size_t plain = bytes_before(marks);
      o += plain;
      i += plain;
    }
    if (in[i] == LIGHTGREEN) {
      *o++ = kStreamPairFirst;
      *o++ = kStreamPairSecond;
      ++i;
    } else {
      *o++ = in[i++];
    }
  }
  return o;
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
  const auto pairs = static_cast<std::size_t>(std::count(colours.begin(), colours.end(), LIGHTGREEN));
  Bytes out(colours.size() + pairs);
  encode_into(colours.data(), colours.size(), out.data());
  return out;
}

std::vector<std::uint8_t> decode_pixels(std::span<const std::uint8_t> bytes, std::size_t count) {
  // Each pixel takes at least one byte, so the result fits in the smaller.
  std::vector<std::uint8_t> colours(std::min(count, bytes.size()));
  std::size_t at = 0;
  colours.resize(decode_into(bytes, at, colours.data(), colours.size()));
  return colours;
}

std::size_t rect_pixel_count(const Rect& r) {
  if (r.x2 < r.x1 || r.y2 < r.y1) return 0;
  return static_cast<std::size_t>(r.x2 - r.x1 + 1) * static_cast<std::size_t>(r.y2 - r.y1 + 1);
}

std::vector<std::uint8_t> read_rect_pixels(const Rect& r) {
  std::vector<std::uint8_t> colours(rect_pixel_count(r));
  if (colours.empty()) return colours;
  if (inside_screen(r)) {
    gather_columns(r, colours.data());
  } else {
    std::size_t k = 0;
    for_each_column_major(r, [&](int x, int y) { colours[k++] = static_cast<std::uint8_t>(getpixel(x, y)); });
  }
  return colours;
}

Bytes encode_rect(const Rect& r) {
  if (rect_pixel_count(r) == 0 || !inside_screen(r)) return encode_pixels(read_rect_pixels(r));
  // A band of columns at a time goes to column order and on into the stream.
  const int height = r.y2 - r.y1 + 1;
  // Room for the most the stream can take; cut to what it took at the end.
  Bytes out(rect_pixel_count(r) * kMaxBytesPerPixel);
  std::uint8_t* o = out.data();
  std::vector<std::uint8_t> band(static_cast<std::size_t>(kTileColumns) * static_cast<std::size_t>(height));
  for (int x0 = r.x1; x0 <= r.x2; x0 += kTileColumns) {
    const Rect part{x0, r.y1, std::min(x0 + kTileColumns - 1, r.x2), r.y2};
    gather_columns(part, band.data());
    o = encode_into(band.data(), rect_pixel_count(part), o);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

void draw_rect_pixels(const Rect& r, std::span<const std::uint8_t> colours) {
  const std::size_t count = rect_pixel_count(r);
  if (count == 0) return;
  if (inside_screen(r)) {
    if (colours.size() >= count) {
      scatter_columns(r, colours.data());
    } else {
      std::vector<std::uint8_t> padded(count, kLargestColour);
      std::copy(colours.begin(), colours.end(), padded.begin());
      scatter_columns(r, padded.data());
    }
  } else {
    Framebuffer& fb = framebuffer();
    std::size_t k = 0;
    for_each_column_major(r, [&](int x, int y) {
      const std::uint8_t c = k < colours.size() ? colours[k] : kLargestColour;
      ++k;
      if (on_screen(x, y)) fb[static_cast<std::size_t>(y) * kScreenWidth + x] = c;
    });
  }
  mark_changed();
}

void draw_rect_from_stream(const Rect& r, std::span<const std::uint8_t> bytes) {
  if (rect_pixel_count(r) == 0 || !inside_screen(r)) {
    draw_rect_pixels(r, decode_pixels(bytes, rect_pixel_count(r)));
    return;
  }
  // A band of columns at a time comes out of the stream and goes to the screen.
  const int height = r.y2 - r.y1 + 1;
  std::vector<std::uint8_t> band(static_cast<std::size_t>(kTileColumns) * static_cast<std::size_t>(height));
  std::size_t at = 0;
  for (int x0 = r.x1; x0 <= r.x2; x0 += kTileColumns) {
    const Rect part{x0, r.y1, std::min(x0 + kTileColumns - 1, r.x2), r.y2};
    const std::size_t want = rect_pixel_count(part);
    const std::size_t got = decode_into(bytes, at, band.data(), want);
    std::fill(band.begin() + static_cast<std::ptrdiff_t>(got), band.begin() + static_cast<std::ptrdiff_t>(want),
              kLargestColour);
    scatter_columns(part, band.data());
  }
  mark_changed();
}

}  // namespace paint16
