#include "platform/image_file.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/png_io.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The most bytes a file other than PNG may hold: far more than any image of
// kMaxPngPixels needs, so that a stream without end is refused.
constexpr std::size_t kMaxImageFileBytes = std::size_t{256} << 20;

struct Size {
  long width = 0;
  long height = 0;
};

unsigned u16le(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
unsigned u16be(const Bytes& b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }
std::uint32_t u32le(const Bytes& b, std::size_t at) { return u16le(b, at) | (std::uint32_t{u16le(b, at + 2)} << 16); }
std::uint32_t u32be(const Bytes& b, std::size_t at) { return (std::uint32_t{u16be(b, at)} << 16) | u16be(b, at + 2); }
bool starts(const Bytes& b, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
}

// The size a JPEG's frame header gives.
std::optional<Size> jpeg_size(const Bytes& b) {
  for (std::size_t at = 2; at + 9 <= b.size();) {
    if (b[at] != 0xFF) return std::nullopt;
    const unsigned marker = b[at + 1];
    if (marker == 0xFF) {  // padding
      ++at;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return Size{long{u16be(b, at + 7)}, long{u16be(b, at + 5)}};
    at += 2 + u16be(b, at + 2);
  }
  return std::nullopt;
}

// The larger of a GIF's screen and its first frame, which is what is decoded.
std::optional<Size> gif_size(const Bytes& b) {
  if (b.size() < 13) return std::nullopt;
  const Size screen{long{u16le(b, 6)}, long{u16le(b, 8)}};
  std::size_t at = 13 + ((b[10] & 0x80) ? 3u << ((b[10] & 7) + 1) : 0u);
  while (at < b.size()) {
    if (b[at] == 0x2C) {
      if (at + 9 > b.size()) return std::nullopt;
      return Size{std::max(screen.width, long{u16le(b, at + 5)}), std::max(screen.height, long{u16le(b, at + 7)})};
    }
    if (b[at] != 0x21 || at + 2 >= b.size()) return std::nullopt;
    at += 2;  // an extension: its label, then sub-blocks up to an empty one
    while (at < b.size() && b[at] != 0) at += 1 + b[at];
    ++at;
  }
  return std::nullopt;
}

std::optional<Size> bmp_size(const Bytes& b) {
  if (b.size() < 26) return std::nullopt;
  if (u32le(b, 14) == 12) return Size{long{u16le(b, 18)}, long{u16le(b, 20)}};
  // A negative height is a picture stored top down.
  return Size{std::labs(static_cast<std::int32_t>(u32le(b, 18))), std::labs(static_cast<std::int32_t>(u32le(b, 22)))};
}

std::optional<Size> webp_size(const Bytes& b) {
  if (starts(b, 12, "VP8 ") && b.size() >= 30) return Size{long{u16le(b, 26) & 0x3FFFu}, long{u16le(b, 28) & 0x3FFFu}};
  if (starts(b, 12, "VP8L") && b.size() >= 25) {
    const std::uint32_t bits = u32le(b, 21);
    return Size{long{(bits & 0x3FFF) + 1}, long{((bits >> 14) & 0x3FFF) + 1}};
  }
  if (starts(b, 12, "VP8X") && b.size() >= 30) {
    return Size{long{(u32le(b, 24) & 0xFFFFFF) + 1}, long{(u32le(b, 27) & 0xFFFFFF) + 1}};
  }
  return std::nullopt;
}

// The size in a TIFF's first directory, the image that is decoded.
std::optional<Size> tiff_size(const Bytes& b) {
  const bool little = b[0] == 'I';
  const auto u16 = [&](std::size_t at) { return little ? u16le(b, at) : u16be(b, at); };
  const auto u32 = [&](std::size_t at) { return little ? u32le(b, at) : u32be(b, at); };
  const std::size_t dir = u32(4);
  if (dir + 2 > b.size()) return std::nullopt;
  Size size;
  for (std::size_t i = 0, n = u16(dir); i < n && dir + 2 + 12 * (i + 1) <= b.size(); ++i) {
    const std::size_t entry = dir + 2 + 12 * i;
    const unsigned tag = u16(entry);
    const long value = u16(entry + 2) == 3 ? long{u16(entry + 8)} : long{u32(entry + 8)};
    if (tag == 256) size.width = value;
    if (tag == 257) size.height = value;
  }
  if (size.width == 0 || size.height == 0) return std::nullopt;
  return size;
}

// What kind of image the first bytes say the file is.
enum class Kind { kNone, kPng, kOther };
Kind kind_of(const Bytes& b) {
  if (starts(b, 0, "\x89PNG\r\n\x1a\n")) return Kind::kPng;
  if ((b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) || starts(b, 0, "GIF87a") ||
      starts(b, 0, "GIF89a") || starts(b, 0, "BM") || (starts(b, 0, "RIFF") && starts(b, 8, "WEBP")) ||
      starts(b, 0, "II*") || starts(b, 0, "MM\0*")) {
    return Kind::kOther;
  }
  return Kind::kNone;
}
// The size in the header of a file of Kind::kOther; nullopt for a header
// that cannot be made out.
std::optional<Size> size_of(const Bytes& b) {
  if (b[0] == 0xFF) return jpeg_size(b);
  if (b[0] == 'G') return gif_size(b);
  if (b[0] == 'B') return bmp_size(b);
  if (b[0] == 'R') return webp_size(b);
  return tiff_size(b);
}

// The rest of the file after `b`, up to kMaxImageFileBytes; false when there is more.
bool read_rest(std::FILE* in, Bytes* b) {
  std::uint8_t buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    if (b->size() + n > kMaxImageFileBytes) return false;
    b->insert(b->end(), buffer, buffer + n);
  }
  return true;
}

// Decodes the file's bytes with SDL2_image, as sRGB samples.
Result<RgbImage> decode_other(const std::string& path, const Bytes& bytes) {
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = source != nullptr ? IMG_Load_RW(source, /*freesrc=*/1) : nullptr;
  if (decoded == nullptr) return fail(path + ": damaged image file (" + IMG_GetError() + ")");
  // A colour key becomes alpha in the conversion.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (rgba == nullptr) return fail(path + ": out of memory");
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(rgba, &SDL_FreeSurface);
  if (static_cast<long>(rgba->w) * rgba->h > kMaxPngPixels) return fail(path + ": the image is too large");
  RgbImage image{rgba->w, rgba->h, std::vector<Rgb>(static_cast<std::size_t>(rgba->w) * rgba->h)};
  const SampleConverter converter{Transfer{}};
  std::vector<std::uint16_t> row(static_cast<std::size_t>(rgba->w) * 4);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* bytes_of_row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint16_t>(bytes_of_row[i] * 257);
    converter.convert(row.data(), static_cast<std::size_t>(rgba->w), &image.pixels[static_cast<std::size_t>(y) * rgba->w]);
  }
  return image;
}

}  // namespace

Result<RgbImage> read_image(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (in == nullptr) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  // Enough for any kind's signature; the rest is read by the kind's reader.
  Bytes bytes(12);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in.get()));
  if (std::ferror(in.get())) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  const Kind kind = kind_of(bytes);
  if (kind == Kind::kPng) return read_png_file(path, in.get(), bytes);
  if (kind == Kind::kNone) {
    return fail(path + (bytes.empty() ? ": not an image file (it is empty)"
                                      : ": not an image file paint16 reads (PNG, JPEG, GIF, BMP, WebP or TIFF)"));
  }
  if (!read_rest(in.get(), &bytes)) return fail(path + ": the file is too large");
  if (std::ferror(in.get())) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  const std::optional<Size> size = size_of(bytes);
  if (!size || size->width <= 0 || size->height <= 0) return fail(path + ": damaged image file (its header is not whole)");
  if (size->width * size->height > kMaxPngPixels) return fail(path + ": the image is too large");
  return decode_other(path, bytes);
}

}  // namespace paint16
