// The samples a decoder gives, and the one conversion that turns them into
// the 8-bit sRGB pixels an import works on, whatever the file's depth.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

namespace paint16 {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row-major
};

// How a file's samples encode light: the sRGB curve, or a power law.
struct Transfer {
  double gamma = 0;  // a sample is light to this power (gAMA); 0 for the sRGB curve
};

// The transfer a PNG's gAMA chunk gives, in hundred-thousandths: one within
// 0.45 to 0.46 is the sRGB curve, as libpng takes it; none above 0 is sRGB too.
Transfer transfer_of_gama(long gama);

// Turns 16-bit RGBA samples, alpha not premultiplied, into 8-bit sRGB
// composed over white in linear light, each pixel rounded once from its
// exact value: an 8-bit sample v, given as v * 257, converts exactly as the
// same 16-bit sample does.
class SampleConverter {
 public:
  explicit SampleConverter(Transfer transfer);
  // `count` pixels of `rgba` (four samples each) into `out`.
  void convert(const std::uint16_t* rgba, std::size_t count, Rgb* out) const;

 private:
  std::uint8_t byte_of_linear(double light) const;

  std::vector<double> linear_;        // the light of each 16-bit sample
  std::vector<std::uint8_t> opaque_;  // the sRGB byte of each sample of an opaque pixel
  std::array<double, 255> steps_{};   // the light where each sRGB byte gives way to the next
};

// The light of each 8-bit sRGB value, 0 to 1.
const std::array<float, 256>& linear_of_srgb_bytes();

// A width x height image of 8-bit RGBA samples, rows `stride` bytes apart,
// converted as SampleConverter converts.
RgbImage image_of_rgba8(int width, int height, const std::uint8_t* rgba, std::size_t stride, Transfer transfer);

}  // namespace paint16
