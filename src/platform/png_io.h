// PNG files in the 16-colour palette, written and read with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace paint16 {

// Encodes a width x height image of palette indices as an indexed PNG in
// memory. Returns false with a message in *error.
bool encode_palette_png(int width, int height, const std::uint8_t* indices, std::vector<std::uint8_t>* png,
                        std::string* error);
// Writes a width x height image of palette indices as an indexed PNG to
// `path`, as output_file.h says. Returns false with a message in *error
// when the file cannot be written.
bool write_palette_png(const std::string& path, int width, int height,
                       const std::uint8_t* indices, std::string* error);
// The whole screen, as write_palette_png writes it.
bool write_screenshot(const std::string& path, std::string* error);

// The most pixels read_png takes; a larger image is refused from its header alone.
constexpr long kMaxPngPixels = 4096L * 4096L;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row-major
};
// Reads a PNG as 8-bit RGB, transparency over black. With a width and
// height, another size is refused from the header, before any pixel is
// decoded; without, any image of up to 4096x4096 pixels is taken. Reading
// stops once the last row is in: what follows it is never looked at.
// Returns false with a message in *error.
bool read_png(const std::string& path, RgbImage* image, std::string* error, int width = 0, int height = 0);

// The palette index of the colour nearest to c (squared RGB distance).
int nearest_palette_index(Rgb c);

}  // namespace paint16
