/*
 * Builds replay script lines as newline-terminated text, ready to be joined into a script.
 */
#include "support/script_lines.h"

namespace paint16::test {

std::string mouse_line(int x, int y, int buttons) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons) + "\n";
}

std::string press_release(int x, int y) { return mouse_line(x, y, 1) + mouse_line(x, y, 0); }

std::string key_codes(const std::string& text) {
  std::string line = "key";
  // Unsigned, so byte 255 is written as 255, not -1; "Ab" becomes "key 65 98".
  for (unsigned char c : text) line.append(" ").append(std::to_string(c));
  return line + "\n";
}

}  // namespace paint16::test
