// Translate: moves the interior of a dragged selection to the next press.
#pragma once

namespace paint16 {

// Drags a selection from the press (x1, y1) in `colour`, waits for the next
// press anywhere and moves the interior so that the selection's top-left
// corner lands on it; the old rectangle, outline included, turns white and
// only pixels inside the target bounds are drawn.
void translate(int x1, int y1, int colour);

}  // namespace paint16
