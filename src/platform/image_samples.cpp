#include "platform/image_samples.h"

#include <algorithm>
#include <cmath>

namespace paint16 {
namespace {

double srgb_to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

const std::array<float, 256>& linear_of_srgb_bytes() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int k = 0; k < 256; ++k) t[k] = static_cast<float>(srgb_to_linear(k / 255.0));
    return t;
  }();
  return table;
}

Transfer transfer_of_gama(long gama) {
  if (gama <= 0 || (gama >= 45000 && gama <= 46000)) return Transfer{};
  return Transfer{gama / 100000.0};
}

SampleConverter::SampleConverter(Transfer transfer) : linear_(65536), opaque_(65536) {
  // Byte k covers the light between the light of k - 1/2 and of k + 1/2:
  // rounding in sRGB, done on light.
  for (int k = 0; k < 255; ++k) steps_[k] = srgb_to_linear((k + 0.5) / 255);
  for (int v = 0; v < 65536; ++v) {
    const double s = v / 65535.0;
    const double light = transfer.gamma > 0 ? std::pow(s, 1 / transfer.gamma) : srgb_to_linear(s);
    linear_[v] = light;
    opaque_[v] = byte_of_linear(light);
  }
}

void SampleConverter::convert(const std::uint16_t* rgba, std::size_t count, Rgb* out) const {
  for (std::size_t i = 0; i < count; ++i, rgba += 4) {
    const std::uint16_t a = rgba[3];
    if (a == 65535) {
      out[i] = Rgb{opaque_[rgba[0]], opaque_[rgba[1]], opaque_[rgba[2]]};
      continue;
    }
    // Alpha is coverage, so it mixes light: what it leaves uncovered is white.
    const double cover = a / 65535.0;
    const auto over_white = [&](std::uint16_t v) { return byte_of_linear(cover * linear_[v] + (1 - cover)); };
    out[i] = Rgb{over_white(rgba[0]), over_white(rgba[1]), over_white(rgba[2])};
  }
}

std::uint8_t SampleConverter::byte_of_linear(double light) const {
  return static_cast<std::uint8_t>(std::upper_bound(steps_.begin(), steps_.end(), light) - steps_.begin());
}

RgbImage image_of_rgba8(int width, int height, const std::uint8_t* rgba, std::size_t stride, Transfer transfer) {
  const SampleConverter converter(transfer);
  RgbImage image{width, height, std::vector<Rgb>(static_cast<std::size_t>(width) * height)};
  std::vector<std::uint16_t> row(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* samples = rgba + static_cast<std::size_t>(y) * stride;
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint16_t>(samples[i] * 257);
    converter.convert(row.data(), static_cast<std::size_t>(width), &image.pixels[static_cast<std::size_t>(y) * width]);
  }
  return image;
}

}  // namespace paint16
