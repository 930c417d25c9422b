#include "menu/png_exchange.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/graphics.h"
#include "platform/image_file.h"
#include "platform/output_file.h"
#include "platform/png_io.h"
#include "io/file_io.h"
#include "io/picture_file.h"
#include "io/pixel_stream.h"

namespace paint16 {

namespace {

// Where the pixel (x, y) of the picture lies in its column-by-column order.
std::size_t column_major_index(int x, int y) {
  return static_cast<std::size_t>(x) * kPictureHeight + static_cast<std::size_t>(y);
}
// And in its row-by-row order.
std::size_t row_major_index(int x, int y) {
  return static_cast<std::size_t>(y) * kPictureWidth + static_cast<std::size_t>(x);
}

// An image made to fit the picture: its pixels, and where they go in it.
struct FittedImage {
  std::vector<Rgb> pixels;  // row by row, as wide as `place`
  int width = 0;
  Rect place{0, 0, -1, -1};
  const Rgb& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y - place.y1) * width + static_cast<std::size_t>(x - place.x1)];
  }
};

std::vector<std::uint8_t> picture_of_image(const RgbImage& image, bool dither);
FittedImage fit_to_picture(const RgbImage& image);
void diffuse_to_palette(const FittedImage& fitted, std::uint8_t* rows);

}  // namespace

Status export_picture_png(const std::string& picture, const std::string& png) {
  const Result<std::vector<std::uint8_t>> read = read_whole_picture(picture);
  if (!read) return read.status();
  const std::vector<std::uint8_t>& pixels = *read;
  std::vector<std::uint8_t> rows(kPicturePixels);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      rows[static_cast<std::size_t>(y) * kPictureWidth + x] = pixels[column_major_index(x, y)];
  std::vector<std::uint8_t> encoded;
  if (Status encoded_ok = encode_palette_png(kPictureWidth, kPictureHeight, rows.data(), &encoded); !encoded_ok) {
    return encoded_ok;
  }
  return write_output_file(png, encoded, /*sync=*/false);
}

Status import_picture_png(const std::string& png, const std::string& picture, bool dither) {
  const Result<RgbImage> image = read_image(png);
  if (!image) return image.status();
  return write_output_file(picture, encode_pixels(picture_of_image(*image, dither)), /*sync=*/true);
}

namespace {

// The picture of an image, column by column as a picture file holds it.
std::vector<std::uint8_t> picture_of_image(const RgbImage& image, bool dither) {
  const FittedImage fitted = fit_to_picture(image);
  std::vector<std::uint8_t> rows(kPicturePixels, std::uint8_t{WHITE});
  if (dither) {
    diffuse_to_palette(fitted, rows.data());
  } else {
    for (int y = fitted.place.y1; y <= fitted.place.y2; ++y)
      for (int x = fitted.place.x1; x <= fitted.place.x2; ++x)
        rows[row_major_index(x, y)] = static_cast<std::uint8_t>(nearest_palette_index(fitted.at(x, y)));
  }
  std::vector<std::uint8_t> pixels(kPicturePixels);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) pixels[column_major_index(x, y)] = rows[row_major_index(x, y)];
  return pixels;
}

// The sRGB transfer function, both ways, on 0..1.
double srgb_to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double linear_to_srgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// Linear light of each 8-bit sRGB value.
const std::array<float, 256>& linear_of_byte() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = static_cast<float>(srgb_to_linear(v / 255.0));
    return t;
  }();
  return table;
}

std::uint8_t byte_of_linear(double c) {
  return static_cast<std::uint8_t>(std::lround(255 * linear_to_srgb(std::clamp(c, 0.0, 1.0))));
}

// For each of `to` target pixels along an axis of `from` source pixels
// (to <= from), the source pixels it covers and how much of each.
struct Share {
  int source;
  double weight;
};
std::vector<std::vector<Share>> shares_along(int from, int to) {
  std::vector<std::vector<Share>> shares(static_cast<std::size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int t = 0; t < to; ++t) {
    const double begin = t * step;
    const double end = t + 1 == to ? from : (t + 1) * step;
    for (int s = static_cast<int>(begin); s < from && s < end; ++s) {
      const double w = std::min<double>(end, s + 1) - std::max<double>(begin, s);
      if (w > 0) shares[t].push_back({s, w / step});
    }
  }
  return shares;
}

// The image reduced to width x height by averaging, in linear light, the
// source pixels that fall in each target pixel.
std::vector<Rgb> reduced(const RgbImage& image, int width, int height) {
  const auto& linear = linear_of_byte();
  const auto columns = shares_along(image.width, width);
  const auto rows = shares_along(image.height, height);
  std::vector<double> sum(static_cast<std::size_t>(width) * 3);
  std::vector<Rgb> out(static_cast<std::size_t>(width) * height);
  for (int ty = 0; ty < height; ++ty) {
    std::fill(sum.begin(), sum.end(), 0.0);
    for (const Share& r : rows[ty]) {
      const Rgb* source = &image.pixels[static_cast<std::size_t>(r.source) * image.width];
      for (int tx = 0; tx < width; ++tx) {
        double c[3] = {0, 0, 0};
        for (const Share& s : columns[tx]) {
          c[0] += s.weight * linear[source[s.source].r];
          c[1] += s.weight * linear[source[s.source].g];
          c[2] += s.weight * linear[source[s.source].b];
        }
        for (int k = 0; k < 3; ++k) sum[3 * tx + k] += r.weight * c[k];
      }
    }
    for (int tx = 0; tx < width; ++tx) {
      out[static_cast<std::size_t>(ty) * width + tx] =
          Rgb{byte_of_linear(sum[3 * tx]), byte_of_linear(sum[3 * tx + 1]), byte_of_linear(sum[3 * tx + 2])};
    }
  }
  return out;
}

FittedImage fit_to_picture(const RgbImage& image) {
  FittedImage fitted;
  int width = image.width;
  int height = image.height;
  // Reduced to fit, its shape kept: the side that fits tighter fills the picture.
  if (width > kPictureWidth || height > kPictureHeight) {
    if (static_cast<long>(width) * kPictureHeight >= static_cast<long>(height) * kPictureWidth) {
      height = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * kPictureWidth / width)));
      width = kPictureWidth;
    } else {
      width = std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * kPictureHeight / height)));
      height = kPictureHeight;
    }
    fitted.pixels = reduced(image, width, height);
  } else {
    fitted.pixels = image.pixels;
  }
  fitted.width = width;
  const int left = (kPictureWidth - width) / 2;
  const int top = (kPictureHeight - height) / 2;
  fitted.place = {left, top, left + width - 1, top + height - 1};
  return fitted;
}

// A colour in linear light, and in OKLab, where distance follows what is seen.
using Light = std::array<float, 3>;
Light oklab_of(const Light& c) {
  const float l = std::cbrt(0.4122214708f * c[0] + 0.5363325363f * c[1] + 0.0514459929f * c[2]);
  const float m = std::cbrt(0.2119034982f * c[0] + 0.6806995451f * c[1] + 0.1073969566f * c[2]);
  const float s = std::cbrt(0.0883024619f * c[0] + 0.2817188376f * c[1] + 0.6299787005f * c[2]);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// How far past what the palette reaches (0 to 1 in each channel) the error
// a pixel carries may take it: enough to mix a colour near the edge of what
// the palette reaches, too little to build up where it cannot be mixed.
constexpr float kErrorReach = 0.05f;
// Hue and chroma count twice lightness in the choice of colour, so that a
// grey is mixed of greys and a dark tone is not grained with colour.
constexpr float kChromaWeight = 2;

// Floyd-Steinberg error diffusion in linear light, over the image's place
// alone so that the white around it stays white. Each pixel's colour with
// the error that reaches it takes the palette colour nearest in OKLab; what
// that leaves out goes on to the pixels right of it and below: 7/16 right,
// 3/16 below left, 5/16 below, 1/16 below right. The colour with its error
// is first held within kErrorReach of what the palette reaches, so that a
// colour it cannot mix (a pure red) does not carry error without bound past
// its shape's edge.
void diffuse_to_palette(const FittedImage& fitted, std::uint8_t* rows) {
  const auto& linear = linear_of_byte();
  std::array<Light, 16> palette{};
  std::array<Light, 16> palette_lab{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    palette[i] = {linear[kPalette[i].r], linear[kPalette[i].g], linear[kPalette[i].b]};
    palette_lab[i] = oklab_of(palette[i]);
  }
  const Rect& place = fitted.place;
  const int width = place.width();
  // The error that reaches this row and the next, with a pixel to spare at each end.
  std::vector<Light> here(static_cast<std::size_t>(width) + 2), next(here.size());
  for (int y = place.y1; y <= place.y2; ++y) {
    std::fill(next.begin(), next.end(), Light{0, 0, 0});
    for (int i = 0; i < width; ++i) {
      const Rgb c = fitted.at(place.x1 + i, y);
      const Light source = {linear[c.r], linear[c.g], linear[c.b]};
      Light want{};
      Light reachable{};
      for (int k = 0; k < 3; ++k) {
        want[k] = std::clamp(source[k] + here[i + 1][k], -kErrorReach, 1 + kErrorReach);
        reachable[k] = std::clamp(want[k], 0.0f, 1.0f);
      }
      const Light lab = oklab_of(reachable);
      int best = 0;
      float best_d = std::numeric_limits<float>::max();
      for (int p = 0; p < 16; ++p) {
        const float dl = lab[0] - palette_lab[p][0];
        const float da = lab[1] - palette_lab[p][1];
        const float db = lab[2] - palette_lab[p][2];
        const float d = dl * dl + kChromaWeight * (da * da + db * db);
        if (d < best_d) {
          best_d = d;
          best = p;
        }
      }
      rows[row_major_index(place.x1 + i, y)] = static_cast<std::uint8_t>(best);
      for (int k = 0; k < 3; ++k) {
        const float e = want[k] - palette[best][k];
        here[i + 2][k] += e * 7 / 16;
        next[i][k] += e * 3 / 16;
        next[i + 1][k] += e * 5 / 16;
        next[i + 2][k] += e * 1 / 16;
      }
    }
    std::swap(here, next);
  }
}

}  // namespace
}  // namespace paint16
