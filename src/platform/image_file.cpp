#include "platform/image_file.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/image_header.h"
#include "platform/png_io.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The most bytes a file other than PNG may hold: far more than any image of
// kMaxPngPixels needs, so that a stream without end is refused.
constexpr std::size_t kMaxImageFileBytes = std::size_t{256} << 20;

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
  return image_of_rgba8(rgba->w, rgba->h, static_cast<const std::uint8_t*>(rgba->pixels),
                        static_cast<std::size_t>(rgba->pitch), Transfer{});
}

}  // namespace

Result<RgbImage> read_image(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (in == nullptr) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  // Enough for any kind's signature; the rest is read by the kind's reader.
  Bytes bytes(12);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in.get()));
  if (std::ferror(in.get())) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  const ImageKind kind = image_kind(bytes);
  if (kind == ImageKind::kPng) return read_png_file(path, in.get(), bytes);
  if (kind == ImageKind::kNone) {
    return fail(path + (bytes.empty() ? ": not an image file (it is empty)"
                                      : ": not an image file paint16 reads (PNG, JPEG, GIF, BMP, WebP or TIFF)"));
  }
  if (!read_rest(in.get(), &bytes)) return fail(path + ": the file is too large");
  if (std::ferror(in.get())) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  const std::optional<ImageSize> size = image_size(bytes);
  if (!size) return fail(path + ": damaged image file (its header is not whole)");
  if (size->width > kMaxPngPixels / size->height) return fail(path + ": the image is too large");
  return decode_other(path, bytes);
}

}  // namespace paint16
