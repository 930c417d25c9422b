#include "platform/png_io.h"

#include "platform/output_file.h"

#include <png.h>

#include <cstring>
#include <limits>

namespace paint16 {
namespace {

// Larger images are refused before their pixels are read.
constexpr long kMaxPngPixels = 4096L * 4096L;

}  // namespace

namespace {

// The description of an indexed image in the palette, and the palette itself.
png_image palette_image(int width, int height, std::uint8_t (&colormap)[16 * 3]) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(kPalette.size());
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    colormap[3 * i] = kPalette[i].r;
    colormap[3 * i + 1] = kPalette[i].g;
    colormap[3 * i + 2] = kPalette[i].b;
  }
  return image;
}

}  // namespace

bool encode_palette_png(int width, int height, const std::uint8_t* indices, std::vector<std::uint8_t>* png,
                        std::string* error) {
  std::uint8_t colormap[16 * 3];
  png_image image = palette_image(width, height, colormap);
  png_alloc_size_t size = 0;
  // The first call only measures.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, indices, width, colormap)) {
    png->resize(size);
    if (png_image_write_to_memory(&image, png->data(), &size, 0, indices, width, colormap)) {
      png->resize(size);
      return true;
    }
  }
  if (error) *error = std::string("cannot encode the PNG: ") + image.message;
  png_image_free(&image);
  return false;
}

bool write_palette_png(const std::string& path, int width, int height, const std::uint8_t* indices,
                       std::string* error) {
  std::vector<std::uint8_t> png;
  if (!encode_palette_png(width, height, indices, &png, error)) return false;
  return write_output_file(path, png, /*sync=*/false, error);
}

bool write_screenshot(const std::string& path, std::string* error) {
  return write_palette_png(path, kScreenWidth, kScreenHeight, framebuffer().data(), error);
}

bool read_png(const std::string& path, RgbImage* out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = path + ": not a readable PNG file (" + image.message + ")";
    png_image_free(&image);
    return false;
  }
  if (static_cast<long>(image.width) * static_cast<long>(image.height) > kMaxPngPixels) {
    if (error) *error = path + ": the image is too large";
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<Rgb> pixels(static_cast<std::size_t>(image.width) * image.height);
  static_assert(sizeof(Rgb) == 3);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    if (error) *error = path + ": damaged PNG file (" + image.message + ")";
    png_image_free(&image);
    return false;
  }
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels = std::move(pixels);
  return true;
}

int nearest_palette_index(Rgb c) {
  int best = 0;
  long best_d = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    const long dr = long{c.r} - kPalette[i].r;
    const long dg = long{c.g} - kPalette[i].g;
    const long db = long{c.b} - kPalette[i].b;
    const long d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace paint16
