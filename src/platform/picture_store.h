// Where the picture files are kept. In the window the file system keeps
// them and these do nothing. In the browser the program reads and writes
// them in memory, and the page keeps each one in the browser's storage,
// which every tab of the page shares.
#pragma once

#include <string>

#include "base/result.h"

namespace paint16 {

// The picture file `file_name` (in the current directory) was written
// whole: keeps it, and returns once it is kept. When it cannot be, the
// earlier copy stays, in storage and in the file.
Status keep_picture_file(const std::string& file_name);

// Before `file_name` is read: the copy kept last, perhaps by another tab,
// becomes the file.
void fetch_picture_file(const std::string& file_name);

// The canvas now holds what the picture file holds, after a Save or a Load:
// the page warns before it closes only once the canvas differs from it.
void canvas_matches_picture_file();

}  // namespace paint16
