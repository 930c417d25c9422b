/*
 * Converts between a picture file, a pixel stream of colours 0 to 15 in column order, and a PNG,
 * handled in row order. Both directions check the input's size and content before replace_file
 * runs, so a refused input leaves the output alone. Failures are written through `error`, which
 * must not be null.
 */
#include "files/png_exchange.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "files/picture_file.h"
#include "platform/graphics.h"
#include "platform/png_io.h"
#include "storage/file_io.h"
#include "storage/pixel_stream.h"

namespace paint16 {

namespace {

// Where the pixel (x, y) of the picture lies in its column-by-column order.
std::size_t column_major_index(int x, int y) {
  // The pixel below is the next entry: (2, 5) lies at 2 * kPictureHeight + 5.
  return static_cast<std::size_t>(x) * kPictureHeight + static_cast<std::size_t>(y);
}

std::string size_text(std::size_t pixels) { return std::to_string(pixels) + " pixels"; }

}  // namespace

bool export_picture_png(const std::string& picture, const std::string& png, std::string* error) {
  // One byte more than the largest picture shows a file that is too long.
  const std::size_t limit = kPicturePixels * kMaxBytesPerPixel + 1;
  // Cleared so that a failure without a system error does not report a stale reason.
  errno = 0;
  auto bytes = read_file_front(picture, limit, Links::follow);
  if (!bytes) {
    *error = "cannot read the picture file " + picture + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  // Checked before decoding, because decode_pixels turns bytes above 15 into white and would hide
  // a file of another kind.
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    if ((*bytes)[i] > WHITE) {
      *error = picture + " is not a picture file: byte " + std::to_string(i) + " is " +
               std::to_string((*bytes)[i]) + ", not a colour 0..15";
      return false;
    }
  }
  // The count is left open so that surplus pixels reach the size check below.
  const std::vector<std::uint8_t> pixels = decode_pixels(*bytes, std::numeric_limits<std::size_t>::max());
  // A read that filled the limit may have stopped early, so its exact count is not given; 2N + 1
  // bytes at two a pixel at most are over N pixels.
  if (pixels.size() != kPicturePixels) {
    *error = picture + " holds " + (bytes->size() == limit ? "more than " + size_text(kPicturePixels) : size_text(pixels.size())) +
             ", not the " + size_text(kPicturePixels) + " of a picture";
    return false;
  }
  std::vector<std::uint8_t> rows(kPicturePixels);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      rows[static_cast<std::size_t>(y) * kPictureWidth + x] = pixels[column_major_index(x, y)];
  // Written beside its place and renamed into it, so that a failure never
  // leaves half a PNG.
  std::vector<std::uint8_t> encoded;
  if (!encode_palette_png(kPictureWidth, kPictureHeight, rows.data(), &encoded, error)) return false;
  return replace_file(png, encoded, /*sync=*/false, error);
}

bool import_picture_png(const std::string& png, const std::string& picture, std::string* error) {
  RgbImage image;
  if (!read_png(png, &image, error)) return false;
  // Nothing is scaled, and the loops below index image.pixels by the fixed size.
  if (image.width != kPictureWidth || image.height != kPictureHeight) {
    *error = png + " is " + std::to_string(image.width) + "x" + std::to_string(image.height) + ", not " +
             std::to_string(kPictureWidth) + "x" + std::to_string(kPictureHeight);
    return false;
  }
  std::vector<std::uint8_t> pixels(kPicturePixels);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      pixels[column_major_index(x, y)] = static_cast<std::uint8_t>(
          nearest_palette_index(image.pixels[static_cast<std::size_t>(y) * kPictureWidth + x]));
  return replace_file(picture, encode_pixels(pixels), /*sync=*/true, error);
}

}  // namespace paint16
