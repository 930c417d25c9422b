// PNG files in the browser, where there is no libpng: the page's canvas
// encodes and the browser's image decoder reads, both waited for through
// Asyncify, so the routines keep the blocking form of the native ones.
#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/png_io.h"

namespace paint16 {
namespace {

// The page keeps the result of the last encode or decode until it is taken.
EM_ASYNC_JS(int, page_encode_png, (const std::uint8_t* rgba, int width, int height), {
  return await Paint16Page.encodePng(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});
// What the page's decoder says of a file.
enum DecodeStatus { kNotPng = 0, kDecoded = 1, kDamaged = 2, kRefusedSize = 3, kTooLarge = 4 };
EM_ASYNC_JS(int, page_decode_png, (const char* path, int width, int height, long max_pixels, int* width_out,
                                   int* height_out), {
  return await Paint16Page.decodePng(UTF8ToString(path), width, height, max_pixels, width_out, height_out);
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

Result<RgbImage> read_png(const std::string& path, int width, int height) {
  int w = 0;
  int h = 0;
  const int status = page_decode_png(path.c_str(), width, height, kMaxPngPixels, &w, &h);
  if (status != kDecoded) {
    switch (status) {
      case kRefusedSize:
        return fail(path + " is " + std::to_string(w) + "x" + std::to_string(h) + ", not " + std::to_string(width) +
                    "x" + std::to_string(height));
      case kTooLarge: return fail(path + ": the image is too large");
      case kDamaged: return fail(path + ": damaged PNG file (the browser cannot decode it)");
      default: return fail(path + ": not a readable PNG file");
    }
  }
  static_assert(sizeof(Rgb) == 3);
  RgbImage image{w, h, {}};
  image.pixels.resize(static_cast<std::size_t>(w) * h);
  page_take_result(reinterpret_cast<std::uint8_t*>(image.pixels.data()));
  return image;
}

}  // namespace paint16
