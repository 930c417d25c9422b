// Text between the window system, which speaks UTF-8, and the program, which
// speaks the PC's Latin-1 codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace paint16 {

// The Latin-1 codes of the printable characters in a UTF-8 text input;
// anything outside Latin-1, stray bytes and overlong forms are left out.
std::vector<int> latin1_codes(std::string_view utf8);

// Latin-1 text as UTF-8, each control code shown as '?'.
std::string utf8_from_latin1(std::string_view latin1);

}  // namespace paint16
