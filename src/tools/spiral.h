// The spiral tool: an Archimedean spiral as a chain of line segments.
#pragma once

namespace paint16 {

// Rubber-band spiral about the press (x1, y1), wound out until it reaches
// the pointer's horizontal distance; the last one stays.
void drawspiral(int x1, int y1, int colour);
// The spiral of radius 4 theta about (xc, yc), sampled every quarter radian
// and joined by bres_line, up to and including the first sample at least r
// columns from the centre.
void draw_spiral(int xc, int yc, int r, int colour);

}  // namespace paint16
