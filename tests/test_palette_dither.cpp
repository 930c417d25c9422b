// Dithering to the palette in-process: the diffusion is Floyd-Steinberg in
// linear light, and the refinement after it makes the picture, as seen
// through a blur, clearly closer to the image than the diffusion alone,
// with greys of greys and palette colours kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "menu/palette_dither.h"
#include "platform/framebuffer.h"

namespace paint16 {
namespace {

double linear_of(double srgb) {
  const double c = srgb / 255;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Image {
  int width, height;
  std::vector<Rgb> pixels;
};

Image image_of(int w, int h, const std::function<Rgb(int, int)>& colour) {
  Image image{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.pixels.push_back(colour(x, y));
  return image;
}

std::vector<std::uint8_t> dithered(const Image& image, bool refined) {
  std::vector<std::uint8_t> out(image.pixels.size(), 0xff);
  (refined ? dither_to_palette : diffuse_to_palette)(image.pixels.data(), image.width, image.height, out.data(),
                                                     static_cast<std::size_t>(image.width));
  return out;
}

// The mean CIELAB distance (1976) between the image and the picture, each
// blurred by a Gaussian of sigma 1 in linear light, over the inner part
// where the blur sees no edge.
double seen_distance(const Image& image, const std::vector<std::uint8_t>& picture) {
  const int w = image.width, h = image.height;
  const auto light = [](const Rgb& c) {
    return std::array<double, 3>{linear_of(c.r), linear_of(c.g), linear_of(c.b)};
  };
  const auto lab = [](const std::array<double, 3>& c) {
    const double x = (0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2]) / 0.95047;
    const double y = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
    const double z = (0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2]) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  double total = 0;
  int count = 0;
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x) {
      std::array<double, 3> a{}, b{};
      double weights = 0;
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
          const double k = std::exp(-(dx * dx + dy * dy) / 2.0);
          const std::size_t i = static_cast<std::size_t>(y + dy) * w + (x + dx);
          const auto from = light(image.pixels[i]);
          const auto to = light(kPalette[picture[i]]);
          for (int c = 0; c < 3; ++c) {
            a[c] += k * from[c];
            b[c] += k * to[c];
          }
          weights += k;
        }
      for (int c = 0; c < 3; ++c) {
        a[c] /= weights;
        b[c] /= weights;
      }
      const auto la = lab(a), lb = lab(b);
      total += std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                         (la[2] - lb[2]) * (la[2] - lb[2]));
      ++count;
    }
  return total / count;
}

TEST(PaletteDitherTest, DiffusionIsFloydSteinbergInLinearLight) {
  // Greys in the middle of the range, 60x40, against an independent
  // Floyd-Steinberg over the four greys: nearest by lightness (the cube
  // root of light, as OKLab has it for a grey), the error in linear light
  // with weights 7, 3, 5, 1 to the right, below left, below and below right,
  // the colour with its error held within 0.05 of 0 to 1.
  constexpr int w = 60, h = 40;
  const auto grey = [](int x, int y) { return static_cast<std::uint8_t>(60 + (x * 7 + y * 13 + x * y) % 140); };
  const Image image = image_of(w, h, [&](int x, int y) { return Rgb{grey(x, y), grey(x, y), grey(x, y)}; });
  const std::vector<std::uint8_t> rows = dithered(image, /*refined=*/false);
  const int greys[4] = {BLACK, DARKGRAY, LIGHTGRAY, WHITE};
  std::vector<float> error((w + 2) * (h + 1), 0.0f);
  const auto e = [&](int x, int y) -> float& { return error[static_cast<std::size_t>(y) * (w + 2) + x + 1]; };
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
      differ += rows[static_cast<std::size_t>(y) * w + x] != greys[best];
      const float left_over = want - static_cast<float>(linear_of(kPalette[greys[best]].r));
      e(x + 1, y) += left_over * 7 / 16;
      e(x - 1, y + 1) += left_over * 3 / 16;
      e(x, y + 1) += left_over * 5 / 16;
      e(x + 1, y + 1) += left_over * 1 / 16;
    }
  EXPECT_EQ(differ, 0);
}

TEST(PaletteDitherTest, RefinementLooksCloserThanTheDiffusion) {
  struct Case {
    std::string what;
    Image image;
    double at_most;  // the refined picture's seen distance over the diffusion's
  };
  const Case cases[] = {
      {"a grey ramp", image_of(160, 40, [](int x, int) {
         const auto v = static_cast<std::uint8_t>(x * 255 / 159);
         return Rgb{v, v, v};
       }), 0.92},
      {"hues to white", image_of(120, 60, [](int x, int y) {
         const auto up = static_cast<std::uint8_t>(255 * y / 59);
         const auto across = static_cast<std::uint8_t>(255 * x / 119);
         return Rgb{std::max(up, across), up, std::max(up, static_cast<std::uint8_t>(255 - across))};
       }), 0.92},
  };
  for (const Case& c : cases) {
    const double diffused = seen_distance(c.image, dithered(c.image, /*refined=*/false));
    const double refined = seen_distance(c.image, dithered(c.image, /*refined=*/true));
    EXPECT_LT(refined, c.at_most * diffused) << c.what << ": " << refined << " against " << diffused;
  }
}

TEST(PaletteDitherTest, GreysStayGreyAndPaletteColoursStay) {
  // Greys of every level, beside pixels of palette colours scattered
  // through a colour field: the greys take only greys, the palette
  // colours are kept.
  const Image image = image_of(96, 48, [](int x, int y) {
    if (y < 24) {
      const auto v = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
      return Rgb{v, v, v};
    }
    if ((x + y) % 7 == 0) return kPalette[static_cast<std::size_t>(x % 16)];
    return Rgb{static_cast<std::uint8_t>(x * 2), 120, static_cast<std::uint8_t>(200 - y)};
  });
  const std::vector<std::uint8_t> rows = dithered(image, /*refined=*/true);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int c = rows[static_cast<std::size_t>(y) * image.width + x];
      if (y < 24) {
        EXPECT_TRUE(c == BLACK || c == DARKGRAY || c == LIGHTGRAY || c == WHITE) << x << "," << y << ": " << c;
      } else if ((x + y) % 7 == 0) {
        EXPECT_EQ(c, x % 16) << x << "," << y;
      }
    }
}

}  // namespace
}  // namespace paint16
