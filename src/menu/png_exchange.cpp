#include "menu/png_exchange.h"

#include "menu/palette_dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/graphics.h"
#include "platform/image_file.h"
#include "platform/image_samples.h"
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
    dither_to_palette(fitted.pixels.data(), fitted.width, fitted.place.height(),
                      &rows[row_major_index(fitted.place.x1, fitted.place.y1)], kPictureWidth);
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

// The sRGB transfer function from linear light, on 0..1.
double linear_to_srgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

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
  const auto& linear = linear_of_srgb_bytes();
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

}  // namespace
}  // namespace paint16
