// Pictures in and out of other tools: a picture file as a 549x359 PNG in
// the 16-colour palette, and any image turned into a picture file.
#pragma once

#include <string>

#include "base/result.h"

namespace paint16 {

// Writes the picture file at `picture` as an indexed PNG at `png` (a file,
// a link to one, a pipe or "-", as platform/output_file.h says). Fails
// when the picture is missing, is not exactly one picture's worth of
// pixels, holds a byte that is no colour, or the PNG cannot be written.
Status export_picture_png(const std::string& picture, const std::string& png);

// Turns the image at `png` (a PNG, JPEG, GIF, BMP, WebP or TIFF, as
// read_image reads it) into the picture file `picture` (written as
// platform/output_file.h says). A 549x359 image is taken pixel for pixel;
// any other is scaled to fit in 549x359 keeping its shape and centred on
// white: a larger one reduced by averaging in linear light, a smaller one
// not enlarged. Each pixel then takes the nearest palette colour or, with
// `dither`, the image is dithered as menu/palette_dither.h says. Fails
// when the file is missing, is no image, is larger than read_image takes, or the
// picture cannot be written; an earlier picture file is then left as it was.
Status import_picture_png(const std::string& png, const std::string& picture, bool dither);

}  // namespace paint16
