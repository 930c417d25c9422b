// Picture files: the canvas interior as a pixel stream, column by column
// (x 71..619 outside, y 41..399 inside), with no header; how they are
// written, read and checked, on disk or in the browser's storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/layout.h"
#include "base/result.h"

namespace paint16 {

// True when `name` may be used for a picture file: a bare name in the
// current directory.
bool is_picture_name(std::string_view name);

// At most kPicturePixels pixels decoded from a picture file's bytes, each
// 0..15; pixels past the end of the data and bytes above 15 are white.
std::vector<std::uint8_t> decode_picture(std::span<const std::uint8_t> bytes);

// Writes the canvas interior to the picture file of `name` (under its
// UTF-8 file name), replacing an earlier file only once the new one is
// complete; where no new file can be made beside it, an earlier file that
// may be written is overwritten in place. Returns once the file is kept
// (in the browser: in its storage). Fails when it cannot be written or kept.
Status write_picture_file(const std::string& name);
// Reads the front of the picture file of `name` (never more than a full
// picture can take), the file 0.2.0 wrote when there is none under the UTF-8
// name; fails when it is not a regular file that can be read.
Result<std::vector<std::uint8_t>> read_picture_file(const std::string& name);

// The pixels of the whole picture file at `path` (a path, links followed):
// exactly kPicturePixels pixels of 0..15, column by column. Fails with a
// message naming the file when it is anything else.
Result<std::vector<std::uint8_t>> read_whole_picture(const std::string& path);

// A picture named on the command line.
struct PathPicture {
  std::string directory;             // where it lies; empty for the current directory
  std::string name;                  // its base name as a name Save takes (Latin-1)
  std::vector<std::uint8_t> pixels;  // the whole picture, column by column
};
// Reads the picture at `path`. Fails when its base name is not one Save
// takes (a picture name of at most 7 characters, read as UTF-8) or the file
// is not a whole picture.
Result<PathPicture> read_picture_path(const std::string& path);

}  // namespace paint16
