// Image files of any kind the program reads, for import: PNG with libpng,
// which reads its colour chunks; JPEG, GIF (its first frame), BMP, WebP and
// TIFF with SDL2_image, used as a codec alone; in the browser, whatever the
// browser decodes.
#pragma once

#include <string>

#include "base/result.h"
#include "platform/image_samples.h"

namespace paint16 {

// Reads the image at `path` as 8-bit sRGB, transparency over white, as
// read_png reads a PNG. A file other than PNG is taken as sRGB, as those
// formats are by convention. An image of more than kMaxPngPixels is refused
// from its header, before any pixel is decoded; a file that is no image, or
// that its decoder refuses, is refused with a message naming it.
Result<RgbImage> read_image(const std::string& path);

}  // namespace paint16
