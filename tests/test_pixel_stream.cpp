#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "files/pixel_stream.h"
#include "platform/graphics.h"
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
    EXPECT_EQ(decode_pixels(c.stream, c.colours.size() + 5), c.colours) << c.what;
  }
}

struct Decoding {
  const char* what;
  Bytes stream;
  std::size_t count;
  Bytes colours;
};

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
  EXPECT_EQ(rect_pixel_count(r), 6u);
  EXPECT_EQ(encode_rect(r), (Bytes{1, 2, 13, 10, 13, 13, 10, 3}));
}

TEST(PixelStreamTest, DrawingAShortStreamFillsTheRestWhiteAndStaysInside) {
  test::start_memory_screen();
  const Rect r{10, 20, 11, 22};
  draw_rect_from_stream(r, Bytes{1, 13, 10, 99, 13});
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
  draw_rect_from_stream(Rect{5, 5, 5, 6}, Bytes{2, 3, 4, 4, 4});
  EXPECT_EQ(getpixel(5, 5), 2);
  EXPECT_EQ(getpixel(5, 6), 3);
  EXPECT_EQ(getpixel(5, 7), BLACK);
  EXPECT_EQ(getpixel(6, 5), BLACK);
}

TEST(PixelStreamTest, AnEmptyRectangleHasNoPixels) {
  test::start_memory_screen();
  EXPECT_EQ(rect_pixel_count(Rect{10, 10, 9, 20}), 0u);
  EXPECT_EQ(rect_pixel_count(Rect{10, 10, 20, 9}), 0u);
  EXPECT_TRUE(encode_rect(Rect{10, 10, 9, 20}).empty());
}

}  // namespace
}  // namespace paint16
