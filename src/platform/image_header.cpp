#include "platform/image_header.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;

unsigned u16le(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
unsigned u16be(const Bytes& b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }
std::uint32_t u32le(const Bytes& b, std::size_t at) { return u16le(b, at) | (std::uint32_t{u16le(b, at + 2)} << 16); }
std::uint32_t u32be(const Bytes& b, std::size_t at) { return (std::uint32_t{u16be(b, at)} << 16) | u16be(b, at + 2); }
bool starts(const Bytes& b, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
}

// The size a JPEG's frame header gives.
std::optional<ImageSize> jpeg_size(const Bytes& b) {
  for (std::size_t at = 2; at + 9 <= b.size();) {
    if (b[at] != 0xFF) return std::nullopt;
    const unsigned marker = b[at + 1];
    if (marker == 0xFF) {  // padding
      ++at;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return ImageSize{std::int64_t{u16be(b, at + 7)}, std::int64_t{u16be(b, at + 5)}};
    at += 2 + u16be(b, at + 2);
  }
  return std::nullopt;
}

// The larger of a GIF's screen and its first frame, which is what is decoded.
std::optional<ImageSize> gif_size(const Bytes& b) {
  if (b.size() < 13) return std::nullopt;
  const ImageSize screen{std::int64_t{u16le(b, 6)}, std::int64_t{u16le(b, 8)}};
  std::size_t at = 13 + ((b[10] & 0x80) ? 3u << ((b[10] & 7) + 1) : 0u);
  while (at < b.size()) {
    if (b[at] == 0x2C) {
      if (at + 9 > b.size()) return std::nullopt;
      return ImageSize{std::max(screen.width, std::int64_t{u16le(b, at + 5)}),
                       std::max(screen.height, std::int64_t{u16le(b, at + 7)})};
    }
    if (b[at] != 0x21 || at + 2 >= b.size()) return std::nullopt;
    at += 2;  // an extension: its label, then sub-blocks up to an empty one
    while (at < b.size() && b[at] != 0) at += 1 + b[at];
    ++at;
  }
  return std::nullopt;
}

std::optional<ImageSize> bmp_size(const Bytes& b) {
  if (b.size() < 26) return std::nullopt;
  if (u32le(b, 14) == 12) return ImageSize{std::int64_t{u16le(b, 18)}, std::int64_t{u16le(b, 20)}};
  // A negative height is a picture stored top down.
  const auto magnitude = [&](std::size_t at) {
    return std::abs(std::int64_t{static_cast<std::int32_t>(u32le(b, at))});
  };
  return ImageSize{magnitude(18), magnitude(22)};
}

std::optional<ImageSize> webp_size(const Bytes& b) {
  if (starts(b, 12, "VP8 ") && b.size() >= 30)
    return ImageSize{std::int64_t{u16le(b, 26) & 0x3FFFu}, std::int64_t{u16le(b, 28) & 0x3FFFu}};
  if (starts(b, 12, "VP8L") && b.size() >= 25) {
    const std::uint32_t bits = u32le(b, 21);
    return ImageSize{std::int64_t{(bits & 0x3FFF) + 1}, std::int64_t{((bits >> 14) & 0x3FFF) + 1}};
  }
  if (starts(b, 12, "VP8X") && b.size() >= 30) {
    const auto u24le = [&](std::size_t at) { return u16le(b, at) | (std::uint32_t{b[at + 2]} << 16); };
    return ImageSize{std::int64_t{u24le(24) + 1}, std::int64_t{u24le(27) + 1}};
  }
  return std::nullopt;
}

// The size in a TIFF's first directory, the image that is decoded.
std::optional<ImageSize> tiff_size(const Bytes& b) {
  const bool little = b[0] == 'I';
  const auto u16 = [&](std::size_t at) { return little ? u16le(b, at) : u16be(b, at); };
  const auto u32 = [&](std::size_t at) { return little ? u32le(b, at) : u32be(b, at); };
  if (b.size() < 8) return std::nullopt;
  const std::size_t dir = u32(4);
  if (dir + 2 > b.size()) return std::nullopt;
  ImageSize size;
  for (std::size_t i = 0, n = u16(dir); i < n && dir + 2 + 12 * (i + 1) <= b.size(); ++i) {
    const std::size_t entry = dir + 2 + 12 * i;
    const unsigned tag = u16(entry);
    const long value = u16(entry + 2) == 3 ? std::int64_t{u16(entry + 8)} : std::int64_t{u32(entry + 8)};
    if (tag == 256) size.width = value;
    if (tag == 257) size.height = value;
  }
  if (size.width == 0 || size.height == 0) return std::nullopt;
  return size;
}

}  // namespace

ImageKind image_kind(const Bytes& b) {
  if (starts(b, 0, "\x89PNG\r\n\x1a\n")) return ImageKind::kPng;
  if ((b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) || starts(b, 0, "GIF87a") ||
      starts(b, 0, "GIF89a") || starts(b, 0, "BM") || (starts(b, 0, "RIFF") && starts(b, 8, "WEBP")) ||
      starts(b, 0, "II*") || (starts(b, 0, "MM") && b.size() >= 4 && b[2] == 0 && b[3] == '*')) {
    return ImageKind::kOther;
  }
  return ImageKind::kNone;
}
std::optional<ImageSize> image_size(const Bytes& b) {
  std::optional<ImageSize> size;
  if (image_kind(b) == ImageKind::kNone) return std::nullopt;
  if (b[0] == 0x89)
    size = b.size() >= 24 ? std::optional(ImageSize{std::int64_t{u32be(b, 16)}, std::int64_t{u32be(b, 20)}})
                          : std::nullopt;
  else if (b[0] == 0xFF)
    size = jpeg_size(b);
  else if (b[0] == 'G')
    size = gif_size(b);
  else if (b[0] == 'B')
    size = bmp_size(b);
  else if (b[0] == 'R')
    size = webp_size(b);
  else
    size = tiff_size(b);
  if (size && (size->width <= 0 || size->height <= 0)) return std::nullopt;
  return size;
}

Transfer png_transfer(const Bytes& b) {
  // The chunks before the image data, as png_io.cpp reads them with libpng.
  std::optional<std::uint32_t> gamma;
  for (std::size_t at = 8; at + 8 <= b.size();) {
    const std::uint32_t length = u32be(b, at);
    if (starts(b, at + 4, "IDAT") || starts(b, at + 4, "IEND")) break;
    if (starts(b, at + 4, "sRGB")) return Transfer{};
    if (starts(b, at + 4, "gAMA") && length == 4 && at + 12 <= b.size()) gamma = u32be(b, at + 8);
    at += 12 + std::size_t{length};
  }
  return gamma ? transfer_of_gama(static_cast<long>(*gamma)) : Transfer{};
}

}  // namespace paint16
