// Pictures in and out of other tools: a picture file as a 549x359 PNG in
// the 16-colour palette, and a 549x359 PNG turned into a picture file.
#pragma once

#include <string>

namespace paint16 {

// Writes the picture file at `picture` as an indexed PNG at `png` (a file,
// a link to one, a pipe or "-", as platform/output_file.h says). False
// with a message in *error when the picture is missing, is not exactly one
// picture's worth of pixels, holds a byte that is no colour, or the PNG
// cannot be written.
bool export_picture_png(const std::string& picture, const std::string& png, std::string* error);

// Turns the 549x359 PNG at `png` into the picture file `picture` (written
// as platform/output_file.h says), each pixel the nearest palette colour. False with a message in *error when
// the PNG is missing, is no PNG, has another size, or the picture cannot be
// written; an earlier picture file is then left as it was.
bool import_picture_png(const std::string& png, const std::string& picture, std::string* error);

}  // namespace paint16
