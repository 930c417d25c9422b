// Scratch files: a rectangle of screen pixels parked in a fixed-name pixel
// stream file of the current directory while something is drawn over it or
// the rectangle is cleared, and read back afterwards. A copy stays in
// memory, so the pixels survive a file that cannot be written or read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/layout.h"
#include "storage/pixel_stream.h"

namespace paint16 {

// The pixels under the Save and Load prompt box.
inline constexpr const char* kWorkFile = "tra";
// The interior of a transform's selection.
inline constexpr const char* kRegionFile = "tra.c";
// The pixels under the Scale prompt box.
inline constexpr const char* kPromptBackgroundFile = "exa.c";

// True for the name of one of the scratch files above.
bool is_scratch_name(std::string_view name);

// A rectangle's pixels as written to its scratch file.
struct SavedRect {
  std::string file;
  Rect rect{};
  Bytes bytes;           // the stream written, kept in memory
  bool written = false;  // false when the file could not be written safely
};

// Writes the pixels of r, corners included, column by column, to the
// scratch file `name` and keeps them in memory. A symbolic link of that
// name is replaced by a regular file; when even that fails the file is
// left alone and only the memory copy remains.
SavedRect save_rect(const char* name, const Rect& r);

// The saved pixels, column by column, as read back from the scratch file;
// the memory copy when the file cannot be read or holds too few pixels.
std::vector<std::uint8_t> load_saved_pixels(const SavedRect& saved);

// Puts the saved pixels back into their rectangle, corners included.
void restore_rect(const SavedRect& saved);

}  // namespace paint16
