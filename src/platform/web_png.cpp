// PNG files in the browser, where there is no libpng: the page's canvas
// encodes, and the browser's image decoder reads images of any kind, both
// waited for through Asyncify, so the routines keep the blocking form of
// the native ones.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image_file.h"
#include "platform/image_header.h"
#include "platform/png_chunks.h"
#include "platform/png_io.h"

namespace paint16 {
namespace {

// The page keeps the result of the last encode or decode until it is taken.
EM_ASYNC_JS(int, page_encode_png, (const std::uint8_t* rgba, int width, int height), {
  return await Paint16Page.encodePng(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});
// The page's decoder: 1 when the browser decoded the image, with its size.
EM_ASYNC_JS(int, page_decode_image, (const std::uint8_t* bytes, std::size_t size, int* width_out, int* height_out), {
  return await Paint16Page.decodeImage(HEAPU8.slice(bytes, bytes + size), width_out, height_out);
});
EM_JS(void, page_take_result, (std::uint8_t* out), { Paint16Page.takeResult(out); });

}  // namespace

Status encode_palette_png(int width, int height, const std::uint8_t* indices, std::vector<std::uint8_t>* png) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
    const Rgb c = kPalette[indices[i] & 15];
    rgba[4 * i] = c.r;
    rgba[4 * i + 1] = c.g;
    rgba[4 * i + 2] = c.b;
    rgba[4 * i + 3] = 255;
  }
  const int size = page_encode_png(rgba.data(), width, height);
  if (size <= 0) {
    return fail("cannot encode the PNG: the browser's canvas refused");
  }
  png->resize(static_cast<std::size_t>(size));
  page_take_result(png->data());
  return done();
}

Result<RgbImage> read_image(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (in == nullptr) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (bytes.empty()) return fail(path + ": not an image file (it is empty)");
  // The kinds the native program reads are refused from their headers as
  // it refuses them; any other kind the browser decodes comes in too. A PNG
  // has libpng's checks made first, which the browser's decoder does not make.
  const ImageKind kind = image_kind(bytes);
  if (kind == ImageKind::kPng) {
    const PngDamage damage = check_png_chunks(&bytes, kMaxPngPixels);
    if (damage.kind != PngDamage::Kind::kNone) return fail(damage.refusal(path));
  }
  if (kind != ImageKind::kNone) {
    const std::optional<ImageSize> size = image_size(bytes);
    if (!size) return fail(path + ": damaged image file (its header is not whole)");
    if (size->width > kMaxPngPixels / size->height) return fail(path + ": the image is too large");
  }
  int w = 0;
  int h = 0;
  if (page_decode_image(bytes.data(), bytes.size(), &w, &h) == 0) {
    return fail(path + (kind == ImageKind::kNone ? ": not an image file the browser reads"
                                                 : ": damaged image file (the browser cannot decode it)"));
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  page_take_result(rgba.data());
  if (std::int64_t{w} * h > kMaxPngPixels) return fail(path + ": the image is too large");
  return image_of_rgba8(w, h, rgba.data(), static_cast<std::size_t>(w) * 4,
                        kind == ImageKind::kPng ? png_transfer(bytes) : Transfer{});
}

}  // namespace paint16
