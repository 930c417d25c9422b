// The text-entry loop that the text tool, name entry and the Scale prompt
// share: read a key without echo, draw it, move on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/geometry.h"

namespace paint16 {

// How one user of the text-entry loop places, bounds and ends its text.
struct TextEntry {
  // 0: the echo starts at the current position and outtext moves it on
  // (8 pixels a character). Otherwise key number n (0, 1, ...) is placed at
  // (x + pitch * n, y), set with moveto before the key is read.
  int pitch = 0;
  int x = 0;
  int y = 0;
  // With a pitch: the entry ends without reading a key once the next place
  // lies outside these bounds (both edges inside).
  std::optional<Rect> bounds;
  // Which key codes end the entry; the terminator is neither drawn nor kept.
  bool (*terminates)(int code) = nullptr;
  // How many key codes are kept. Once full, further keys are ignored (not
  // kept, not drawn) until a terminator.
  std::size_t capacity = 0;
};

struct TextEntryResult {
  std::string codes;        // the keys kept, in order; may hold a cursor key's code 0
  bool terminated = false;  // false when the bounds ended the entry
};

// Runs the text-entry loop: each key kept is drawn in the drawing colour as
// the font's character for its code (nothing for code 0).
TextEntryResult text_entry(const TextEntry& how);

// The kept keys up to the first code 0: the text a name or a number is made of.
std::string text_before_nul(const std::string& codes);

// 13 (Enter) or 10 (line feed).
bool is_line_end(int code);
// Tab, line feed, vertical tab, form feed, Enter or space.
bool is_white_space(int code);

}  // namespace paint16
