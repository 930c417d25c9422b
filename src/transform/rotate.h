// Rotate: turns the interior of a dragged selection a quarter turn clockwise.
#pragma once

namespace paint16 {

// Drags a selection from the press (x1, y1) in `colour` and turns its interior
// a quarter turn clockwise (as seen on the screen) about the rounded-down
// centre; the rectangle, outline included, turns white first and only pixels
// inside the target bounds are drawn.
void rotate(int x1, int y1, int colour);

}  // namespace paint16
