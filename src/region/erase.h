// The eraser.
#pragma once

namespace paint16 {

// Paints the 11x11 square with (x1, y1) as its top-left corner white, both
// corners included, its far corner clamped into the canvas bounds.
void erase(int x1, int y1);

}  // namespace paint16
