// --import of images of any size and kind through the real program: the
// image scaled to fit and centred on white, --dither, the file's gamma,
// transparency, damage, and the kinds of image besides PNG.
#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "io/picture_file.h"
#include "platform/graphics.h"
#include "support/replay_run.h"

#include <zlib.h>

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
  bool alpha = false;  // a last channel of alpha
  bool interlaced = false;
  double gamma = 0;  // a gAMA chunk when above 0
  bool srgb = false;  // an sRGB chunk
  bool profile = false;  // an iCCP chunk
  std::function<unsigned(int x, int y, int channel)> sample;
};

// The smallest ICC profile libpng takes: a header and no tags.
std::vector<png_byte> tiny_profile(bool grey) {
  std::vector<png_byte> icc(132, 0);
  const auto put = [&](std::size_t at, const char* four) { std::memcpy(&icc[at], four, 4); };
  icc[3] = 132;  // its length
  icc[8] = 2;    // version 2
  put(12, "mntr");
  put(16, grey ? "GRAY" : "RGB ");
  put(20, "XYZ ");
  put(36, "acsp");
  // The D50 illuminant, in s15.16.
  const std::uint32_t d50[3] = {0x0000F6D6, 0x00010000, 0x0000D32D};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) icc[68 + 4 * i + k] = static_cast<png_byte>(d50[i] >> (24 - 8 * k));
  return icc;
}

// Written with libpng's own writer, row by row, so that large images take little memory.
void write_png(const std::string& path, const PngShape& shape) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, out);
  png_set_compression_level(png, 1);
  const int type = (shape.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB) | (shape.alpha ? PNG_COLOR_MASK_ALPHA : 0);
  png_set_IHDR(png, info, shape.width, shape.height, shape.bit_depth, type,
               shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (shape.gamma > 0) png_set_gAMA(png, info, shape.gamma);
  if (shape.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (shape.profile) {
    const std::vector<png_byte> icc = tiny_profile(shape.grey);
    png_set_iCCP(png, info, "tiny", PNG_COMPRESSION_TYPE_BASE, icc.data(), static_cast<png_uint_32>(icc.size()));
  }
  png_write_info(png, info);
  if (shape.bit_depth == 16) png_set_swap(png);  // the rows below hold host-order 16-bit samples
  const int channels = (shape.grey ? 1 : 3) + (shape.alpha ? 1 : 0);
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
      {2000, 1, {0, 179, 548, 179}},      // a line stays a line, one pixel high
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
  // Every palette colour in stripes.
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

// Grey samples with alpha, in 8 bits and as the same values in 16.
PngShape grey_alpha(int width, int height, unsigned grey, unsigned alpha, int bit_depth = 8) {
  PngShape shape;
  shape.width = width;
  shape.height = height;
  shape.grey = true;
  shape.alpha = true;
  shape.bit_depth = bit_depth;
  const unsigned scale = bit_depth == 16 ? 257 : 1;
  shape.sample = [=](int, int, int c) { return (c == 0 ? grey : alpha) * scale; };
  return shape;
}

TEST(ImportE2E, TransparencyIsComposedOverWhiteInLinearLight) {
  struct Case {
    const char* what;
    unsigned grey, alpha;
    int colour;  // all over the picture
  };
  const std::vector<Case> cases = {
      {"transparent", 0, 0, WHITE},
      {"opaque", 0, 255, BLACK},
      // Half of white's light, sRGB 188; mixed in sRGB it would be 127, dark grey.
      {"black, half covering", 0, 128, LIGHTGRAY},
      // Three quarters of white's light, sRGB 225; over black it would be light grey.
      {"black, a quarter covering", 0, 64, WHITE},
  };
  for (const Case& c : cases) {
    for (const int depth : {8, 16}) {
      for (const auto& [w, h] : {std::pair{kWidth, kHeight}, {2 * kWidth, 2 * kHeight}}) {
        const Bytes rows = imported(grey_alpha(w, h, c.grey, c.alpha, depth));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(std::count(rows.begin(), rows.end(), c.colour), static_cast<long>(rows.size()))
            << c.what << ", " << depth << " bits, " << w << "x" << h;
      }
    }
  }
  // Dithered, a transparent image is white too: nothing to diffuse.
  const Bytes dithered = imported(grey_alpha(kWidth, kHeight, 0, 0), /*dither=*/true);
  EXPECT_EQ(std::count(dithered.begin(), dithered.end(), WHITE), static_cast<long>(dithered.size()));
}

TEST(ImportE2E, TheSameSamplesInEightAndSixteenBitsGiveTheSamePicture) {
  // Untagged samples are sRGB at every depth; a gAMA chunk still says otherwise.
  const auto ramp = [](int x, int y, int c) { return c == 1 ? unsigned(y * 255 / (kHeight - 1)) : unsigned(x % 256); };
  struct Case {
    const char* what;
    bool alpha;
    double gamma;
    bool profile;
  };
  const std::vector<Case> cases = {
      {"a grey ramp", false, 0, false},
      {"a grey ramp with an alpha ramp", true, 0, false},
      {"with an ICC profile and no gAMA or sRGB", false, 0, true},
      {"with an ICC profile and alpha", true, 0, true},
      {"marked linear", false, 1.0, false},
      {"marked gamma 1/1.8", true, 1 / 1.8, false},
  };
  for (const Case& c : cases) {
    PngShape eight;
    eight.width = kWidth;
    eight.height = kHeight;
    eight.grey = true;
    eight.alpha = c.alpha;
    eight.gamma = c.gamma;
    eight.sample = ramp;
    PngShape sixteen = eight;
    sixteen.bit_depth = 16;
    sixteen.profile = c.profile;
    sixteen.sample = [ramp](int x, int y, int ch) { return ramp(x, y, ch) * 257; };
    for (const bool dither : {false, true}) {
      const Bytes want = imported(eight, dither);
      ASSERT_FALSE(want.empty());
      EXPECT_EQ(imported(sixteen, dither), want) << c.what << (dither ? ", dithered" : "");
    }
  }
  // Black is black in 16 bits as in 8: sRGB 40 is nearer black than dark grey.
  for (const int depth : {8, 16}) {
    const Bytes rows = imported(grey_alpha(kWidth, kHeight, 40, 255, depth));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), BLACK), static_cast<long>(rows.size())) << depth;
  }
  // gAMA wins at 16 bits: grey 110 marked linear is light grey.
  PngShape linear = grey_alpha(kWidth, kHeight, 110, 255, 16);
  linear.gamma = 1.0;
  EXPECT_EQ(at(imported(linear), 0, 0), LIGHTGRAY);
}

TEST(ImportE2E, TheLimitIsOnPixelsAndTheLargestImageIsTaken) {
  for (const auto& [w, h] : {std::pair{4096, 4096}, {8000, 100}}) {
    PngShape shape;
    shape.width = w;
    shape.height = h;
    shape.sample = red;
    const Bytes rows = imported(shape);
    ASSERT_FALSE(rows.empty()) << w << "x" << h;
    const Rect place = not_white(rows);
    const int width = place.x2 - place.x1 + 1;
    EXPECT_EQ(width, w * kHeight >= h * kWidth ? kWidth : kHeight * w / h) << w << "x" << h;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), RED), static_cast<long>(width) * (place.y2 - place.y1 + 1))
        << w << "x" << h;
  }
}

// A 4x4 RGB PNG whose compressed data ends in an IDAT chunk of its own,
// which holds the Adler-32 alone.
Bytes split_png() {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto chunk = [&](const char* type, const Bytes& data) {
    const auto u32 = [&](std::uint32_t v) {
      for (int k = 0; k < 4; ++k) png.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * k)));
    };
    u32(static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    u32(static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  chunk("IHDR", {0, 0, 0, 4, 0, 0, 0, 4, 8, 2, 0, 0, 0});
  Bytes raw;
  for (int y = 0; y < 4; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 4; ++x) raw.insert(raw.end(), {170, 0, 0});
  }
  Bytes z(compressBound(static_cast<uLong>(raw.size())));
  uLongf size = static_cast<uLongf>(z.size());
  compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  z.resize(size);
  chunk("IDAT", Bytes(z.begin(), z.end() - 4));
  chunk("IDAT", Bytes(z.end() - 4, z.end()));
  chunk("IEND", {});
  return png;
}

TEST(ImportE2E, ADamagedPngIsRefusedWithWhatIsWrong) {
  const Bytes good = split_png();
  const std::size_t iend = good.size() - 12;
  const std::size_t adler_chunk = iend - 16;  // its length, type, four bytes and CRC
  struct Case {
    const char* what;
    std::function<void(Bytes*)> spoil;
    const char* message;  // empty: imported
  };
  const std::vector<Case> cases = {
      {"whole", [](Bytes*) {}, ""},
      {"a wrong CRC of the last IDAT chunk", [&](Bytes* png) { (*png)[adler_chunk + 15] ^= 1; },
       "in.png: damaged PNG file (its IDAT chunk fails the CRC check)"},
      {"a wrong CRC of the first IDAT chunk", [&](Bytes* png) { (*png)[adler_chunk - 1] ^= 1; },
       "in.png: damaged PNG file (its IDAT chunk fails the CRC check)"},
      {"a wrong Adler-32, its chunk's CRC right",
       [&](Bytes* png) {
         (*png)[adler_chunk + 11] ^= 1;
         const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, png->data() + adler_chunk + 4, 8));
         for (int k = 0; k < 4; ++k) (*png)[adler_chunk + 12 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
       },
       "in.png: damaged PNG file (its image data fails the Adler-32 check)"},
  };
  for (const Case& c : cases) {
    const std::string dir = test::make_temp_dir();
    Bytes png = good;
    c.spoil(&png);
    test::write_file(dir + "/in.png", png);
    test::write_file(dir + "/pic", Bytes{4, 4});
    std::string err;
    const int status = test::run_paint16({"--import", "in.png", "pic"}, dir, &err);
    if (*c.message == '\0') {
      EXPECT_EQ(status, 0) << c.what << ": " << err;
      continue;
    }
    EXPECT_EQ(status, 2) << c.what;
    EXPECT_EQ(err, std::string("paint16: ") + c.message + "\n") << c.what;
    EXPECT_EQ(test::read_file(dir + "/pic"), (Bytes{4, 4})) << c.what;
  }
}

TEST(ImportE2E, DitheringKeepsShapesInsideTheirEdgesAndDarkTonesFreeOfColour) {
  // A pure red, which the palette cannot mix, on white: no pixel of the
  // white around it changes.
  PngShape square;
  square.width = kWidth;
  square.height = kHeight;
  const Rect red_place{74, 29, 473, 328};
  square.sample = [&](int x, int y, int c) { return between(x, y, red_place) ? (c == 0 ? 255u : 0u) : 255u; };
  const Bytes rows = imported(square, /*dither=*/true);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(not_white(rows), red_place);
  // A flat navy (30, 50, 90) is black, blue and dark grey: never green.
  PngShape navy;
  navy.width = 200;
  navy.height = 100;
  navy.sample = [](int, int, int c) { return c == 0 ? 30u : c == 1 ? 50u : 90u; };
  const Bytes dark = imported(navy, /*dither=*/true);
  ASSERT_FALSE(dark.empty());
  int kinds[16] = {};
  for (const std::uint8_t c : dark) ++kinds[c];
  for (const int c : {GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGREEN, LIGHTCYAN, LIGHTRED, YELLOW}) {
    EXPECT_EQ(kinds[c], 0) << c;
  }
  EXPECT_GT(kinds[BLUE], 0);
}

// Little-endian fields, for the files written by hand below.
void put_le(Bytes* b, std::uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) b->push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// A 24-bit BMP, stored bottom up, of colour(x, y).
Bytes bmp_of(int w, int h, const std::function<Rgb(int, int)>& colour) {
  const int stride = (w * 3 + 3) / 4 * 4;
  Bytes b{'B', 'M'};
  put_le(&b, 54 + stride * h, 4);
  put_le(&b, 0, 4);
  put_le(&b, 54, 4);
  put_le(&b, 40, 4);
  put_le(&b, w, 4);
  put_le(&b, h, 4);
  put_le(&b, 1, 2);
  put_le(&b, 24, 2);
  for (int i = 0; i < 6; ++i) put_le(&b, 0, 4);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = colour(x, y);
      b.insert(b.end(), {c.b, c.g, c.r});
    }
    b.resize(b.size() + static_cast<std::size_t>(stride - w * 3), 0);
  }
  return b;
}

// An uncompressed 8-bit RGB TIFF, little-endian, in one strip.
Bytes tiff_of(int w, int h, const std::function<Rgb(int, int)>& colour) {
  Bytes b{'I', 'I', 42, 0};
  put_le(&b, 8, 4);
  const std::uint32_t entries = 9, data = 8 + 2 + entries * 12 + 4, bits = data + 3u * w * h;
  put_le(&b, entries, 2);
  const auto entry = [&](unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
    put_le(&b, tag, 2);
    put_le(&b, type, 2);
    put_le(&b, count, 4);
    put_le(&b, value, 4);
  };
  entry(256, 4, 1, w);                            // width
  entry(257, 4, 1, h);                            // height
  entry(258, 3, 3, bits);                         // 8 bits a sample, at `bits`
  entry(259, 3, 1, 1);                            // no compression
  entry(262, 3, 1, 2);                            // RGB
  entry(273, 4, 1, data);                         // where the strip is
  entry(277, 3, 1, 3);                            // three samples a pixel
  entry(278, 4, 1, h);                            // one strip
  entry(279, 4, 1, 3u * w * h);                   // its bytes
  put_le(&b, 0, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = colour(x, y);
      b.insert(b.end(), {c.r, c.g, c.b});
    }
  for (int i = 0; i < 3; ++i) put_le(&b, 8, 2);
  return b;
}

// A GIF of two frames on a w x h screen: the first colour(x, y) in the
// palette's colours over `frame` (the whole screen when empty), interlaced
// or not, with index 15 transparent; the second all black, which import
// never sees.
Bytes gif_of(int w, int h, const std::function<int(int, int)>& index, Rect frame = kEmptyRect,
             bool interlaced = false) {
  if (frame.empty()) frame = Rect{0, 0, w - 1, h - 1};
  const std::string path = test::make_temp_dir() + "/f.gif";
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  EXPECT_NE(gif, nullptr);
  GifColorType colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  ColorMapObject* map = GifMakeMapObject(16, colours);
  EGifPutScreenDesc(gif, w, h, 4, 0, map);
  GraphicsControlBlock control{};
  control.TransparentColor = 15;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  std::vector<GifPixelType> row(static_cast<std::size_t>(frame.width()));
  EGifPutImageDesc(gif, frame.x1, frame.y1, frame.width(), frame.height(), interlaced, nullptr);
  // Interlaced rows are stored every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
  const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = interlaced ? 0 : 3; pass < 4; ++pass)
    for (int y = interlaced ? starts[pass] : 0; y < frame.height(); y += interlaced ? steps[pass] : 1) {
      for (int x = 0; x < frame.width(); ++x) row[x] = static_cast<GifPixelType>(index(x, y));
      EGifPutLine(gif, row.data(), frame.width());
    }
  row.assign(static_cast<std::size_t>(w), 0);
  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
  std::fill(row.begin(), row.end(), GifPixelType{0});
  for (int y = 0; y < h; ++y) EGifPutLine(gif, row.data(), w);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return test::read_file(path);
}

// A JPEG written by SDL2_image.
Bytes jpeg_of(int w, int h, const std::function<Rgb(int, int)>& colour) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = colour(x, y);
      std::uint8_t* p = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch + 3 * x;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  const std::string path = test::make_temp_dir() + "/f.jpg";
  EXPECT_EQ(IMG_SaveJPG(surface, path.c_str(), 95), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
  return test::read_file(path);
}

// The picture --import makes of the file's bytes, row by row; empty when it
// failed, with the message in *err.
Bytes imported_file(const Bytes& file, std::string* err) {
  const std::string dir = test::make_temp_dir();
  test::write_file(dir + "/in.img", file);
  if (test::run_paint16({"--import", "in.img", "pic"}, dir, err) != 0) return {};
  const Bytes columns = test::read_file(dir + "/pic");
  Bytes rows(columns.size());
  for (int x = 0; x < kWidth; ++x)
    for (int y = 0; y < kHeight; ++y)
      rows[static_cast<std::size_t>(y) * kWidth + x] = columns[static_cast<std::size_t>(x) * kHeight + y];
  return rows;
}

TEST(ImportE2E, OtherKindsOfImageComeInAsPngDoes) {
  // Left half red, right half yellow, 100x50: centred on white as a PNG is.
  const auto colour = [](int x, int) { return x < 50 ? Rgb{170, 0, 0} : Rgb{255, 255, 85}; };
  struct Case {
    const char* what;
    Bytes file;
  };
  const std::vector<Case> cases = {
      {"BMP", bmp_of(100, 50, colour)},
      {"TIFF", tiff_of(100, 50, colour)},
      {"JPEG", jpeg_of(100, 50, colour)},
      {"GIF", gif_of(100, 50, [](int x, int) { return x < 50 ? RED : YELLOW; })},
  };
  for (const Case& c : cases) {
    std::string err;
    const Bytes rows = imported_file(c.file, &err);
    ASSERT_FALSE(rows.empty()) << c.what << ": " << err;
    EXPECT_EQ(not_white(rows), (Rect{224, 154, 323, 203})) << c.what;
    EXPECT_EQ(at(rows, 224, 154), RED) << c.what;
    EXPECT_EQ(at(rows, 323, 203), YELLOW) << c.what;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), RED), 50 * 50) << c.what;
  }
  // A GIF's transparent colour is white, as in a PNG.
  std::string err;
  const Bytes rows = imported_file(gif_of(100, 50, [](int x, int) { return x < 50 ? RED : 15; }), &err);
  ASSERT_FALSE(rows.empty()) << err;
  EXPECT_EQ(not_white(rows), (Rect{224, 154, 273, 203}));
}

TEST(ImportE2E, AGifsFirstFrameLiesWhereItSaysOnItsScreenInterlacedOrNot) {
  // A 60x30 frame at (20, 10) of a 100x50 screen, a colour a row: the rest
  // of the screen is white, each row where it belongs.
  const auto stripes = [](int, int y) { return y % 3 == 0 ? RED : y % 3 == 1 ? BLUE : YELLOW; };
  for (const bool interlaced : {false, true}) {
    std::string err;
    const Bytes rows = imported_file(gif_of(100, 50, stripes, Rect{20, 10, 79, 39}, interlaced), &err);
    ASSERT_FALSE(rows.empty()) << err;
    EXPECT_EQ(not_white(rows), (Rect{244, 164, 303, 193})) << interlaced;
    for (int y = 0; y < 30; ++y) EXPECT_EQ(at(rows, 250, 164 + y), stripes(0, y)) << interlaced << " row " << y;
  }
}

TEST(ImportE2E, AnImageOfAnyKindTooLargeIsRefusedFromItsHeader) {
  // Headers of 5000x5000 images with no pixel data after them.
  Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0x13, 0x88, 0x13, 0x88, 1, 1, 0x11, 0};
  Bytes gif{'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 0x88, 0x13, 0x88, 0x13, 0};
  Bytes bmp = bmp_of(1, 1, [](int, int) { return Rgb{0, 0, 0}; });
  bmp[18] = 0x88, bmp[19] = 0x13, bmp[22] = 0x88, bmp[23] = 0x13;
  Bytes tiff = tiff_of(1, 1, [](int, int) { return Rgb{0, 0, 0}; });
  tiff[18] = 0x88, tiff[19] = 0x13, tiff[30] = 0x88, tiff[31] = 0x13;
  Bytes webp{'R', 'I', 'F', 'F', 30, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0};
  put_le(&webp, 4999, 3);
  put_le(&webp, 4999, 3);
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"JPEG", jpeg}, {"GIF", gif}, {"BMP", bmp}, {"TIFF", tiff}, {"WebP", webp}};
  for (const auto& [what, file] : files) {
    std::string err;
    EXPECT_TRUE(imported_file(file, &err).empty()) << what;
    EXPECT_EQ(err, "paint16: in.img: the image is too large\n") << what;
  }
  std::string err;
  EXPECT_TRUE(imported_file(Bytes{'h', 'e', 'l', 'l', 'o'}, &err).empty());
  EXPECT_EQ(err, "paint16: in.img: not an image file paint16 reads (PNG, JPEG, GIF, BMP, WebP or TIFF)\n");
}

}  // namespace
}  // namespace paint16
