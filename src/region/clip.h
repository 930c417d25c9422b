// Clip inside and clip outside: clear part of the canvas after a dragged frame.
#pragma once

namespace paint16 {

// Drags a frame in `colour` from (x1, y1); on release paints the rectangle
// between the press and the release white, outline included, the release
// clamped into the canvas bounds.
void inclip(int x1, int y1, int colour);

// As inclip, but paints everything of the canvas bounds outside the rectangle
// and the rectangle's outline white; only its interior keeps its pixels.
// Leaves the drawing colour white.
void outclip(int x1, int y1, int colour);

}  // namespace paint16
