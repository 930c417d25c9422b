// Clip inside and clip outside: clear part of the canvas after a dragged frame.
#pragma once

namespace paint16 {

// Drags a frame in `color` from (x1, y1); on release paints the rectangle
// between the press and the release white, outline included, the release
// clamped into the canvas bounds. Always 1.
int inclip(int x1, int y1, int colour);

// As inclip, but paints everything of the canvas bounds outside the rectangle
// and the rectangle's outline white; only its interior keeps its pixels.
// Leaves the drawing colour white. Always 1.
int outclip(int x1, int y1, int colour);

}  // namespace paint16
