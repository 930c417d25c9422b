// --import of PNG files of any size and kind through the real program: the
// image scaled to fit and centred on white, --dither, and the file's gamma.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "io/picture_file.h"
#include "platform/graphics.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 549, kHeight = 359;

// How a test PNG is written: its samples come from `sample(x, y, channel)`.
struct PngShape {
  int width = 1;
  int height = 1;
  int bit_depth = 8;
  bool grey = false;
  bool interlaced = false;
  double gamma = 0;  // a gAMA chunk when above 0
  bool srgb = false;  // an sRGB chunk
  std::function<unsigned(int x, int y, int channel)> sample;
};

// Written with libpng's own writer, row by row, so that large images take little memory.
void write_png(const std::string& path, const PngShape& shape) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, out);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, shape.width, shape.height, shape.bit_depth, shape.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
               shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (shape.gamma > 0) png_set_gAMA(png, info, shape.gamma);
  if (shape.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  if (shape.bit_depth == 16) png_set_swap(png);  // the rows below hold host-order 16-bit samples
  const int channels = shape.grey ? 1 : 3;
  const int passes = shape.interlaced ? png_set_interlace_handling(png) : 1;
  const std::size_t bytes = static_cast<std::size_t>(shape.width) * channels * (shape.bit_depth / 8);
  std::vector<png_byte> row(bytes);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < shape.height; ++y) {
      for (int x = 0; x < shape.width; ++x)
        for (int c = 0; c < channels; ++c) {
          const unsigned v = shape.sample(x, y, c);
          const std::size_t i = static_cast<std::size_t>(x) * channels + c;
          if (shape.bit_depth == 16) {
            reinterpret_cast<std::uint16_t*>(row.data())[i] = static_cast<std::uint16_t>(v);
          } else {
            row[i] = static_cast<png_byte>(v);
          }
        }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  ASSERT_EQ(std::fclose(out), 0);
}

// The picture --import makes of the PNG, row by row; empty when it failed.
Bytes imported(const PngShape& shape, bool dither = false) {
  const std::string dir = test::make_temp_dir();
  write_png(dir + "/in.png", shape);
  std::vector<std::string> args = {"--import", "in.png", "pic"};
  if (dither) args.push_back("--dither");
  std::string err;
  EXPECT_EQ(test::run_paint16(args, dir, &err), 0) << err;
  const Result<Bytes> read = read_whole_picture(dir + "/pic");
  if (!read) {
    ADD_FAILURE() << read.message();
    return {};
  }
  const Bytes& columns = *read;
  Bytes rows(columns.size());
  for (int x = 0; x < kWidth; ++x)
    for (int y = 0; y < kHeight; ++y)
      rows[static_cast<std::size_t>(y) * kWidth + x] = columns[static_cast<std::size_t>(x) * kHeight + y];
  return rows;
}

int at(const Bytes& rows, int x, int y) { return rows[static_cast<std::size_t>(y) * kWidth + x]; }

// The smallest rectangle of the picture that holds every pixel that is not white.
Rect not_white(const Bytes& rows) {
  Rect r{kWidth, kHeight, -1, -1};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (at(rows, x, y) != WHITE) r = {std::min(r.x1, x), std::min(r.y1, y), std::max(r.x2, x), std::max(r.y2, y)};
  return r;
}

unsigned red(int, int, int c) { return c == 0 ? 170 : 0; }

TEST(ImportE2E, AnImageOfAnotherSizeIsFittedKeepingItsShapeAndCentredOnWhite) {
  struct Case {
    int width, height;
    Rect place;  // where the image lands, all red
  };
  const std::vector<Case> cases = {
      {100, 50, {224, 154, 323, 203}},    // smaller: as it is, in the middle
      {1, 1, {274, 179, 274, 179}},
      {1098, 100, {0, 154, 548, 203}},    // wider: the width fills the picture
      {100, 718, {249, 0, 298, 358}},     // taller: the height does
      {2000, 1307, {0, 0, 548, 358}},     // the picture's shape, near enough
      {640, 480, {35, 0, 513, 358}},      // the screen's: 479 wide
  };
  for (const Case& c : cases) {
    PngShape shape;
    shape.width = c.width;
    shape.height = c.height;
    shape.sample = red;
    const Bytes rows = imported(shape);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kWidth) * kHeight);
    EXPECT_EQ(not_white(rows), c.place) << c.width << "x" << c.height;
    int not_red = 0;
    for (int y = c.place.y1; y <= c.place.y2; ++y)
      for (int x = c.place.x1; x <= c.place.x2; ++x) not_red += at(rows, x, y) != RED;
    EXPECT_EQ(not_red, 0) << c.width << "x" << c.height;
  }
}

TEST(ImportE2E, AReducedImageAveragesItsPixelsInLinearLight) {
  // One white pixel in each 2x2 block: a quarter of white's light, which
  // sRGB encodes as 137, nearest to light grey. Averaging the encoded
  // values would give 64, nearest to dark grey.
  PngShape shape;
  shape.width = 2 * kWidth;
  shape.height = 2 * kHeight;
  shape.sample = [](int x, int y, int) { return x % 2 == 0 && y % 2 == 0 ? 255u : 0u; };
  const Bytes rows = imported(shape);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(std::count(rows.begin(), rows.end(), LIGHTGRAY), static_cast<long>(rows.size()));
}

TEST(ImportE2E, DitherKeepsTheLightOfEachAreaAndTheWhiteAround) {
  // A flat sRGB 137 (a quarter of white's light), 200x100: without --dither
  // all light grey; with it a mix whose light is a quarter, the margin white.
  PngShape shape;
  shape.width = 200;
  shape.height = 100;
  shape.sample = [](int, int, int) { return 137u; };
  const Bytes nearest = imported(shape);
  const Bytes dithered = imported(shape, /*dither=*/true);
  ASSERT_FALSE(nearest.empty());
  ASSERT_FALSE(dithered.empty());
  const Rect place{174, 129, 373, 228};
  EXPECT_EQ(not_white(nearest), place);
  EXPECT_EQ(not_white(dithered), place);
  const auto linear = [](std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  double light = 0;
  int kinds[16] = {};
  for (int y = place.y1; y <= place.y2; ++y)
    for (int x = place.x1; x <= place.x2; ++x) {
      const int c = at(dithered, x, y);
      ++kinds[c];
      light += (linear(kPalette[c].r) + linear(kPalette[c].g) + linear(kPalette[c].b)) / 3;
      EXPECT_EQ(at(nearest, x, y), LIGHTGRAY);
    }
  light /= 200.0 * 100.0;
  EXPECT_NEAR(light, linear(137), 0.005);
  EXPECT_GT(kinds[LIGHTGRAY], 0);
  EXPECT_GT(kinds[DARKGRAY] + kinds[BLACK], 0) << "the error was not diffused";
  // Grey stays grey: the error goes to the three channels alike.
  for (int c = 0; c < 16; ++c) {
    if (c != BLACK && c != DARKGRAY && c != LIGHTGRAY && c != WHITE) {
      EXPECT_EQ(kinds[c], 0) << c;
    }
  }
}

TEST(ImportE2E, TheFilesGammaIsRead) {
  // Grey 110 of an 8-bit file: as sRGB nearest to dark grey; marked linear
  // (gAMA 1.0) it is brighter, nearest to light grey.
  struct Case {
    const char* what;
    double gamma;
    bool srgb;
    int colour;
  };
  const std::vector<Case> cases = {
      {"no chunk", 0, false, DARKGRAY},
      {"gAMA 1.0", 1.0, false, LIGHTGRAY},
      {"gAMA 1/2.2", 1 / 2.2, false, DARKGRAY},
      {"sRGB", 0, true, DARKGRAY},
  };
  for (const Case& c : cases) {
    PngShape shape;
    shape.width = kWidth;
    shape.height = kHeight;
    shape.grey = true;
    shape.gamma = c.gamma;
    shape.srgb = c.srgb;
    shape.sample = [](int, int, int) { return 110u; };
    const Bytes rows = imported(shape);
    ASSERT_FALSE(rows.empty()) << c.what;
    EXPECT_EQ(at(rows, 0, 0), c.colour) << c.what;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), at(rows, 0, 0)), static_cast<long>(rows.size())) << c.what;
  }
}

TEST(ImportE2E, SixteenBitInterlacedFilesGiveThePictureTheirEightBitTwinsGive) {
  // Every palette colour in stripes; the 16-bit file marked sRGB, as 16-bit
  // samples without a colour space count as linear light.
  const auto stripes = [](int x, int y, int c) {
    const Rgb colour = kPalette[(x / 7 + y / 5) % 16];
    return unsigned{c == 0 ? colour.r : c == 1 ? colour.g : colour.b};
  };
  PngShape eight;
  eight.width = kWidth;
  eight.height = kHeight;
  eight.sample = stripes;
  PngShape sixteen = eight;
  sixteen.bit_depth = 16;
  sixteen.interlaced = true;
  sixteen.srgb = true;
  sixteen.sample = [stripes](int x, int y, int c) { return stripes(x, y, c) * 257; };
  const Bytes want = imported(eight);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(at(want, 7, 0), 1);
  EXPECT_EQ(imported(sixteen), want);
}

}  // namespace
}  // namespace paint16
