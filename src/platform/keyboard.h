// The keyboard: one key code at a time, without echo, waiting for it.
#pragma once

namespace paint16 {

// A character's Latin-1 code; 13 Enter, 8 Backspace, 9 Tab, 27 Escape;
// for a key without a character, 0 and then its PC scan code.
int read_key();

}  // namespace paint16
