// --import of PNG files of any size and kind through the real program: the
// image scaled to fit and centred on white, --dither, and the file's gamma.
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

#include "menu/picture_file.h"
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
  png_set_IHDR(png, info, shape.width, shape.height, shape.bit_depth, type, shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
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

double linear_of(double srgb) {
  const double c = srgb / 255;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TEST(ImportE2E, DitheringIsFloydSteinbergInLinearLight) {
  // Greys in the middle of the range, 60x40, against an independent
  // Floyd-Steinberg over the four greys: nearest by lightness (the cube
  // root of light, as OKLab has it for a grey), the error in linear light
  // with weights 7, 3, 5, 1 to the right, below left, below and below right.
  constexpr int w = 60, h = 40;
  const auto grey = [](int x, int y) { return unsigned(60 + (x * 7 + y * 13 + x * y) % 140); };
  PngShape shape;
  shape.width = w;
  shape.height = h;
  shape.grey = true;
  shape.sample = [grey](int x, int y, int) { return grey(x, y); };
  const Bytes rows = imported(shape, /*dither=*/true);
  ASSERT_FALSE(rows.empty());
  const int greys[4] = {BLACK, DARKGRAY, LIGHTGRAY, WHITE};
  std::vector<float> error((w + 2) * (h + 1), 0.0f);
  const auto e = [&](int x, int y) -> float& { return error[static_cast<std::size_t>(y) * (w + 2) + x + 1]; };
  const int left = (kWidth - w) / 2, top = (kHeight - h) / 2;
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float want = std::clamp(static_cast<float>(linear_of(grey(x, y))) + e(x, y), -0.05f, 1.05f);
      int best = 0;
      for (int g = 1; g < 4; ++g) {
        const auto lightness = [](float light) { return std::cbrt(std::clamp(light, 0.0f, 1.0f)); };
        const float to = std::abs(lightness(want) - lightness(static_cast<float>(linear_of(kPalette[greys[g]].r))));
        const float from =
            std::abs(lightness(want) - lightness(static_cast<float>(linear_of(kPalette[greys[best]].r))));
        if (to < from) best = g;
      }
      differ += at(rows, left + x, top + y) != greys[best];
      const float left_over = want - static_cast<float>(linear_of(kPalette[greys[best]].r));
      e(x + 1, y) += left_over * 7 / 16;
      e(x - 1, y + 1) += left_over * 3 / 16;
      e(x, y + 1) += left_over * 5 / 16;
      e(x + 1, y + 1) += left_over * 1 / 16;
    }
  EXPECT_EQ(differ, 0);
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

}  // namespace
}  // namespace paint16
