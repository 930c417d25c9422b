// Hit-testing: what a press of the left button at (x, y) means.
#pragma once

namespace paint16 {

// Updates option, color, pattern, style, prevopt and the indicators; true
// when the main loop is to act on the current option code now, false to wait.
bool get_option_or_color(int x, int y);

}  // namespace paint16
