#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "io/pixel_stream.h"
#include "support/memory_screen.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct RoundTrip {
  const char* what;
  Bytes colours;
  Bytes stream;
};

TEST(PixelStreamTest, EncodesAndDecodesBackTheSameColours) {
  const RoundTrip cases[] = {
      {"light green is 13,10", {10}, {13, 10}},
      {"light magenta then light green", {13, 10}, {13, 13, 10}},
      {"light green then light magenta", {10, 13}, {13, 10, 13}},
      {"two light greens", {10, 10}, {13, 10, 13, 10}},
      {"every other colour is its own byte",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}},
  };
  for (const RoundTrip& c : cases) {
    EXPECT_EQ(encode_pixels(c.colours), c.stream) << c.what;
    // Asking for five pixels more than there are shows that decoding stops at the end of the
    // stream and does not pad.
    EXPECT_EQ(decode_pixels(c.stream, c.colours.size() + 5), c.colours) << c.what;
  }
}

struct Decoding {
  const char* what;
  Bytes stream;
  std::size_t count;
  Bytes colours;
};

// Streams the encoder would not produce. With {13, 13, 10} the first 13 is followed by 13 and
// stands alone, then 13,10 makes one green, so three bytes give two pixels.
TEST(PixelStreamTest, DecodesForeignBytes) {
  const Decoding cases[] = {
      {"a 13 not followed by 10 is light magenta", {13, 5, 13}, 9, {13, 5, 13}},
      {"a 10 on its own is light green", {10, 3}, 9, {10, 3}},
      {"13,13,10 is magenta then green", {13, 13, 10}, 9, {13, 10}},
      {"bytes above 15 are white", {16, 200, 255, 7}, 9, {15, 15, 15, 7}},
      {"a stream that ends early gives fewer pixels", {1, 2}, 5, {1, 2}},
      {"no more pixels than asked for", {1, 13, 10, 2, 3}, 2, {1, 10}},
      {"a pair split by the count is not taken", {4, 13, 10}, 1, {4}},
  };
  for (const Decoding& c : cases) EXPECT_EQ(decode_pixels(c.stream, c.count), c.colours) << c.what;
}

TEST(PixelStreamTest, RectanglesGoColumnByColumn) {
  test::start_memory_screen();
  const Rect r{10, 20, 11, 22};
  putpixel(10, 20, 1);
  putpixel(10, 21, 2);
  putpixel(10, 22, LIGHTGREEN);
  putpixel(11, 20, LIGHTMAGENTA);
  putpixel(11, 21, LIGHTGREEN);
  putpixel(11, 22, 3);
  EXPECT_EQ(r.area(), 6u);
  EXPECT_EQ(encode_rect(r), (Bytes{1, 2, 13, 10, 13, 13, 10, 3}));
}

TEST(PixelStreamTest, DrawingAShortStreamFillsTheRestWhiteAndStaysInside) {
  test::start_memory_screen();
  const Rect r{10, 20, 11, 22};
  draw_rect_from_stream(r, Bytes{1, 13, 10, 99, 13});
  // One row here is one screen column. The 15 in the first comes from the byte 99, which is above
  // 15; the two in the second are the fill after the stream has run out.
  const int expected[2][3] = {{1, 10, 15}, {13, 15, 15}};
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(getpixel(10 + x, 20 + y), expected[x][y]) << x << "," << y;
  for (int x = 9; x <= 12; ++x) {
    EXPECT_EQ(getpixel(x, 19), BLACK);
    EXPECT_EQ(getpixel(x, 23), BLACK);
  }
  EXPECT_EQ(getpixel(9, 21), BLACK);
  EXPECT_EQ(getpixel(12, 21), BLACK);
}

TEST(PixelStreamTest, DataBeyondTheRectangleIsIgnored) {
  test::start_memory_screen();
  // One column of two pixels takes the 2 and the 3; the three 4s have no place to go.
  draw_rect_from_stream(Rect{5, 5, 5, 6}, Bytes{2, 3, 4, 4, 4});
  EXPECT_EQ(getpixel(5, 5), 2);
  EXPECT_EQ(getpixel(5, 6), 3);
  EXPECT_EQ(getpixel(5, 7), BLACK);
  EXPECT_EQ(getpixel(6, 5), BLACK);
}

TEST(PixelStreamTest, AnEmptyRectangleHasNoPixels) {
  test::start_memory_screen();
  EXPECT_EQ((Rect{10, 10, 9, 20}.area()), 0u);
  EXPECT_EQ((Rect{10, 10, 20, 9}.area()), 0u);
  EXPECT_TRUE(encode_rect(Rect{10, 10, 9, 20}).empty());
}

// The stream rules taken one byte at a time, to hold long and large inputs
// against: the library takes them a word and a block at a time.
Bytes encode_bytewise(const Bytes& colours) {
  Bytes out;
  for (std::uint8_t c : colours) {
    if (c == LIGHTGREEN) {
      out.push_back(13);
      out.push_back(10);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

Bytes decode_bytewise(const Bytes& stream, std::size_t count) {
  Bytes out;
  for (std::size_t i = 0; i < stream.size() && out.size() < count; ++i) {
    std::uint8_t b = stream[i];
    // The bound check keeps a 13 in last place as light magenta. A pair uses two bytes but adds
    // one pixel, so `count` limits pixels and not bytes.
    if (b == 13 && i + 1 < stream.size() && stream[i + 1] == 10) {
      b = LIGHTGREEN;
      ++i;
    }
    out.push_back(b > 15 ? 15 : b);
  }
  return out;
}

// Bytes drawn mostly from 10, 13, 15 and above 15, so that pairs, lone 13s
// and lone 10s fall at every place within and across words.
Bytes awkward_bytes(std::mt19937& rng, std::size_t n, bool colours_only) {
  static const std::uint8_t kPicks[] = {10, 13, 13, 10, 15, 0, 7, 16, 255, 12, 14, 13};
  // The range includes both ends. Of the 12 picks, colours_only draws from indices 0 to 8 and the
  // other mode from 0 to 11.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPicks) - (colours_only ? 4 : 1));
  Bytes out(n);
  for (auto& b : out) b = kPicks[pick(rng)];
  // Turns the picks 16 and 255 into 15, so the result holds valid colours.
  if (colours_only)
    for (auto& b : out) b = b > 15 ? 15 : b;
  return out;
}

TEST(PixelStreamTest, LongStreamsFollowTheBytewiseRule) {
  std::mt19937 rng(7);
  for (std::size_t n = 0; n < 300; ++n) {
    const Bytes stream = awkward_bytes(rng, n, false);
    // The exact length, two neighbouring counts near the middle that can cut at a pair, and one
    // beyond what the stream can give.
    for (std::size_t count : {n, n / 2, n / 2 + 1, n + 3})
      ASSERT_EQ(decode_pixels(stream, count), decode_bytewise(stream, count)) << "length " << n << ", count " << count;
    const Bytes colours = awkward_bytes(rng, n, true);
    const Bytes encoded = encode_pixels(colours);
    ASSERT_EQ(encoded, encode_bytewise(colours)) << "length " << n;
    ASSERT_EQ(decode_pixels(encoded, n), colours) << "length " << n;
  }
}

TEST(PixelStreamTest, LargeRectanglesMatchPixelByPixel) {
  std::mt19937 rng(11);
  const Rect rects[] = {
      {71, 41, 619, 399},     // the canvas interior
      {250, 220, 430, 300},   // the prompt box
      {8, 8, 23, 31},         // whole blocks of 8 by 8
      {3, 5, 11, 21},         // 9 by 17
      {100, 10, 100, 309},    // one column
      {10, 100, 309, 100},    // one row
      {0, 0, 639, 479},       // the whole screen
      {-3, -5, 12, 9},        // partly off the screen
      {630, 470, 645, 485},
  };
  for (const Rect& r : rects) {
    const std::string where = std::to_string(r.x1) + "," + std::to_string(r.y1) + "-" + std::to_string(r.x2) + "," +
                              std::to_string(r.y2);
    test::start_memory_screen();
    // A mixed background makes a stray write outside the rectangle likely to show, which a plain
    // one would hide.
    const Bytes screen = awkward_bytes(rng, framebuffer().size(), true);
    write_block(kScreenRect, screen.data());

    Bytes model;
    // Built with getpixel() in stream order, column by column. Pixels off the screen are included,
    // so the model has the rectangle's full count.
    for (int x = r.x1; x <= r.x2; ++x)
      for (int y = r.y1; y <= r.y2; ++y) model.push_back(static_cast<std::uint8_t>(getpixel(x, y)));
    ASSERT_EQ(read_rect_pixels(r), model) << where;
    ASSERT_EQ(encode_rect(r), encode_bytewise(model)) << where;

    // Drawn back from a stream that runs out two thirds of the way: the
    // rest turns white, and nothing outside the rectangle changes.
    const Bytes colours = awkward_bytes(rng, model.size() * 2 / 3, true);
    Bytes want = screen;
    std::size_t k = 0;
    // k counts off-screen pixels too: they use up a colour but are not drawn. For {-3, -5, 12, 9},
    // 45 pixels in three columns and 5 more above the screen come first, so (0, 0) takes
    // colours[50]. With 160 colours for 240 pixels, white begins at (7, 5).
    for (int x = r.x1; x <= r.x2; ++x)
      for (int y = r.y1; y <= r.y2; ++y, ++k)
        if (on_screen(x, y)) want[static_cast<std::size_t>(y) * kScreenWidth + x] = k < colours.size() ? colours[k] : 15;
    draw_rect_from_stream(r, encode_bytewise(colours));
    ASSERT_TRUE(std::equal(want.begin(), want.end(), framebuffer().begin())) << where;
    // The background is put back first, or the result of the earlier drawing would let
    // draw_rect_pixels() pass without doing anything.
    write_block(kScreenRect, screen.data());
    draw_rect_pixels(r, colours);
    ASSERT_TRUE(std::equal(want.begin(), want.end(), framebuffer().begin())) << where;
  }
}

}  // namespace
}  // namespace paint16
