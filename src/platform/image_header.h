// What the first bytes of an image file say: its kind and its size, read
// before any pixel is decoded, and how a PNG's samples encode light.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/image_samples.h"

namespace paint16 {

enum class ImageKind { kNone, kPng, kOther };  // kOther: JPEG, GIF, BMP, WebP or TIFF

// The kind the file's signature names.
ImageKind image_kind(const std::vector<std::uint8_t>& bytes);
// The size the header gives: a PNG's, a JPEG's frame, the larger of a
// GIF's screen and first frame, a BMP's, a WebP's canvas, a TIFF's first
// directory. nullopt when the header is not whole or gives no size.
struct ImageSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};
std::optional<ImageSize> image_size(const std::vector<std::uint8_t>& bytes);
// How a whole PNG file's samples encode light, from the chunks before its
// image data, as the native reader takes them from libpng.
Transfer png_transfer(const std::vector<std::uint8_t>& bytes);

}  // namespace paint16
