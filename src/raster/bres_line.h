// Bresenham's line with every pixel clipped to the canvas bounds and recorded
// on the pixel trail.
#pragma once

namespace paint16 {

// Both end points included; sets the drawing colour to `color`. Always 1.
// The end points may lie off the canvas but within the 16-bit range, as
// every pointer position and spiral sample does.
int bres_line(int x1, int y1, int x2, int y2, int colour);
// x-major stepping, left to right. Always 1.
int slope1(int x1, int y1, int x2, int y2, int const1, int const2, double p, int inc_val, int colour);
// y-major stepping, top to bottom. Always 1.
int slope2(int x1, int y1, int x2, int y2, int const1, int const2, double p, int inc_val, int colour);

}  // namespace paint16
