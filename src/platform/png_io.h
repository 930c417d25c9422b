// PNG files in the 16-colour palette, written and read with libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/graphics.h"
#include "platform/image_samples.h"

namespace paint16 {

// Encodes a width x height image of palette indices as an indexed PNG in
// memory, in *png.
Status encode_palette_png(int width, int height, const std::uint8_t* indices, std::vector<std::uint8_t>* png);
// Writes a width x height image of palette indices as an indexed PNG to
// `path`, as output_file.h says. Fails when the file cannot be written.
Status write_palette_png(const std::string& path, int width, int height, const std::uint8_t* indices);
// The whole screen, as write_palette_png writes it.
Status write_screenshot(const std::string& path);

// The most pixels read_png takes; a larger image is refused from its header alone.
constexpr long kMaxPngPixels = 4096L * 4096L;

// Reads a PNG as 8-bit sRGB, transparency over white, as SampleConverter
// converts. With a width and height, another size is refused from the
// header, before any pixel is decoded; without, any image of up to
// kMaxPngPixels is taken. Once the last row is in, reading stops at the end
// of the image data: its CRCs and Adler-32 are checked, what follows is
// never looked at. A damaged file is refused with a message naming the damage.
Result<RgbImage> read_png(const std::string& path, int width = 0, int height = 0);
// The same, of the open file `in` whose first bytes have been read already
// into `first_bytes`.
Result<RgbImage> read_png_file(const std::string& path, std::FILE* in, const std::vector<std::uint8_t>& first_bytes,
                               int width = 0, int height = 0);

// The palette index of the colour nearest to c (squared RGB distance).
int nearest_palette_index(Rgb c);

}  // namespace paint16
