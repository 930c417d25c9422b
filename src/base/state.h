// The shell's state: what the user has chosen and the picture's name.
#pragma once

#include <cstddef>

namespace paint16 {

// The picture name the menu bar shows at start-up.
inline constexpr char kStartupName[] = "NONAME";
// The name of a picture that has none yet: Save then asks for one.
inline constexpr char kNoName[] = "noname";
// The longest picture name.
inline constexpr std::size_t kNameCapacity = 7;

extern int option;      // current option code
extern int prevopt;     // option code current when a file command was chosen
extern int color;       // current drawing colour 0..15
extern int pattern;     // 1 once a fill pattern has been chosen
extern char style[20];  // name of the chosen fill style, zero-terminated
extern char filename[8];  // current picture name, zero-terminated

// Everything zero or empty, as when the program is loaded.
void reset_state();

}  // namespace paint16
