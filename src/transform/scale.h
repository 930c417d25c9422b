// Scale: scales the interior of a dragged selection by two typed factors.
#pragma once

namespace paint16 {

// Drags a selection from the press (x1, y1) in `colour`, asks for Sx and Sy in
// the prompt box and scales the interior about the selection's rounded-down
// centre, each pixel becoming a block of ceil(Sx) by ceil(Sy) pixels at its
// scaled place (none for a factor of 0 or below). White pixels are not
// drawn; only pixels inside the target bounds are.
void scal(int x1, int y1, int colour);

}  // namespace paint16
