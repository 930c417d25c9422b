// The freehand pencil.
#pragma once

namespace paint16 {

// Sets the press pixel, then joins every later pointer position inside the
// canvas bounds (frame included) to the one before with a line, until the
// left button is no longer held alone; the release position included.
void drawpoint(int x1, int y1, int colour);

}  // namespace paint16
