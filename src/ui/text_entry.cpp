/*
 * Reads keys until one ends the entry, keeping and echoing those that fit. Bounds are tested
 * before each read, so an entry whose next place lies outside returns with `terminated` false.
 */
#include "ui/text_entry.h"

#include <string_view>

#include "base/geometry.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace paint16 {

TextEntryResult text_entry(const TextEntry& how) {
  TextEntryResult result;
  for (;;) {
    if (how.pitch != 0) {
      int x = how.x + how.pitch * static_cast<int>(result.codes.size());
      moveto(x, how.y);
      if (how.bounds && !between(x, how.y, *how.bounds)) return result;
    }
    int code = read_key();
    if (how.terminates(code)) {
      result.terminated = true;
      return result;
    }
    // Tested after the terminator, so a full entry can still be ended: with capacity 7 the eighth
    // key is dropped here.
    if (result.codes.size() >= how.capacity) continue;
    result.codes.push_back(static_cast<char>(code));
    // Code 0 formats to an empty string: it takes a place but draws nothing.
    char ch = static_cast<char>(code);
    outtext(code == 0 ? std::string_view() : std::string_view(&ch, 1));
  }
}

std::string text_before_nul(const std::string& codes) { return std::string(codes.c_str()); }

bool is_line_end(int code) { return code == 13 || code == 10; }

bool is_white_space(int code) { return code == ' ' || (code >= 9 && code <= 13); }

}  // namespace paint16
