// Hit-testing: what a press of the left button at (x, y) means.
#pragma once

#include "shell/layout.h"

namespace paint16 {

// 1 when x1 <= x <= x2 and y1 <= y <= y2, else 0; the corners are never ordered.
int between(int x, int y, int x1, int y1, int x2, int y2);
inline int between(int x, int y, const Rect& r) { return between(x, y, r.x1, r.y1, r.x2, r.y2); }

// Updates option, color, pattern, style, prevopt and the indicators; 1 when
// the main loop is to act on the current option code now, 0 to wait.
int get_option_or_color(int x, int y);

// Selects, with setfillstyle, the fill whose name `style` holds, in colour c.
void select_chosen_fill(int c);

}  // namespace paint16
