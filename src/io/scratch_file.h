// Scratch files: a rectangle of screen pixels kept while something is drawn
// over it or the rectangle is cleared, and put back afterwards. The pixels
// come back from a copy in memory; each is also written, in pixel stream
// form, to a fixed-name file of the session's own scratch directory, where
// it can be inspected. The directory (mode 0700, under $XDG_RUNTIME_DIR when
// that is the user's own with mode 0700, or else the temporary directory) is
// made on first use, worked in through the descriptor opened at its making,
// and removed at exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/layout.h"
#include "io/pixel_stream.h"

namespace paint16 {

// The pixels under the Save and Load prompt box.
inline constexpr const char* kWorkFile = "tra";
// The interior of a transform's selection.
inline constexpr const char* kRegionFile = "tra.c";
// The pixels under the Scale prompt box.
inline constexpr const char* kPromptBackgroundFile = "exa.c";

// A rectangle's pixels, kept in memory and written to its scratch file.
struct SavedRect {
  std::string file;  // the scratch file's path, empty without a scratch directory
  Rect rect{};
  std::vector<std::uint8_t> colours;  // column by column
  bool written = false;               // false when the file could not be written
};

// Keeps the pixels of r, corners included, column by column, and writes
// them to the scratch file `name`; when that fails only the memory copy
// remains.
SavedRect save_rect(const char* name, const Rect& r);

// The saved pixels, column by column.
const std::vector<std::uint8_t>& load_saved_pixels(const SavedRect& saved);

// Puts the saved pixels back into their rectangle, corners included.
void restore_rect(const SavedRect& saved);

// The session's scratch directory, made on first call; empty when none can
// be made (then the next call tries again).
const std::string& scratch_directory();

// Removes the scratch files and their directory, if this process made
// them; done at exit as well.
void remove_scratch_directory();

}  // namespace paint16
