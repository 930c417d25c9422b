// Where the picture files are kept. In the window the file system keeps
// them and these do nothing. In the browser the program reads and writes
// them in memory, and the page keeps each one in the browser's storage,
// which every tab of the page shares.
#pragma once

#include <functional>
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

// What the picture store has just done with a file.
enum class PictureAccess { kKept, kFetched };
// Hears each picture file kept, and each fetch_picture_file, after the
// store's own fetch and before the file is read: what a shared session's
// Saves wrote and its Loads read, and in its replay where the pictures it
// carries are put in place. None when empty.
void set_picture_listener(std::function<void(PictureAccess access, const std::string& file_name)> listener);

// The canvas now holds what the picture file holds, after a Save or a Load:
// the page warns before it closes only once the canvas differs from it.
void canvas_matches_picture_file();

}  // namespace paint16
