// The recording line rasterizer: Bresenham's line with every pixel clipped to
// the canvas bounds and recorded on the pixel trail, so that a preview can be
// withdrawn. The tools draw their lines with it; the graphics library's
// line() draws onto the screen and records nothing. The recording circle and
// ellipse rasterizers are the circle and ellipse tools' own.
#pragma once

namespace paint16 {

// Both end points included; sets the drawing colour to `colour`.
// The end points may lie off the canvas but within the 16-bit range, as
// every pointer position and spiral sample does.
void bres_line(int x1, int y1, int x2, int y2, int colour);
// x-major stepping, left to right.
void slope1(int x1, int y1, int x2, int y2, int const1, int const2, double p, int inc_val, int colour);
// y-major stepping, top to bottom.
void slope2(int x1, int y1, int x2, int y2, int const1, int const2, double p, int inc_val, int colour);

}  // namespace paint16
