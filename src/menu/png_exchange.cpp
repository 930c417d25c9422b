#include "menu/png_exchange.h"

#include <cstdint>
#include <vector>

#include "menu/picture_file.h"
#include "platform/graphics.h"
#include "platform/output_file.h"
#include "platform/png_io.h"
#include "io/file_io.h"
#include "io/pixel_stream.h"

namespace paint16 {

namespace {

// Where the pixel (x, y) of the picture lies in its column-by-column order.
std::size_t column_major_index(int x, int y) {
  return static_cast<std::size_t>(x) * kPictureHeight + static_cast<std::size_t>(y);
}

}  // namespace

bool export_picture_png(const std::string& picture, const std::string& png, std::string* error) {
  std::vector<std::uint8_t> pixels;
  if (!read_whole_picture(picture, &pixels, error)) return false;
  std::vector<std::uint8_t> rows(kPicturePixels);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      rows[static_cast<std::size_t>(y) * kPictureWidth + x] = pixels[column_major_index(x, y)];
  std::vector<std::uint8_t> encoded;
  if (!encode_palette_png(kPictureWidth, kPictureHeight, rows.data(), &encoded, error)) return false;
  return write_output_file(png, encoded, /*sync=*/false, error);
}

bool import_picture_png(const std::string& png, const std::string& picture, std::string* error) {
  RgbImage image;
  if (!read_png(png, &image, error, kPictureWidth, kPictureHeight)) return false;
  std::vector<std::uint8_t> pixels(kPicturePixels);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      pixels[column_major_index(x, y)] = static_cast<std::uint8_t>(
          nearest_palette_index(image.pixels[static_cast<std::size_t>(y) * kPictureWidth + x]));
  return write_output_file(picture, encode_pixels(pixels), /*sync=*/true, error);
}

}  // namespace paint16
