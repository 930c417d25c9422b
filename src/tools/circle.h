// The circle tool: Bresenham's circle about the press point.
#pragma once

namespace paint16 {

// Rubber-band circle centred on the press (x1, y1), its radius the
// horizontal distance to the pointer; filled with the chosen fill once a
// pattern has been chosen and the disc keeps clear of the fill box. Always 1.
int drawcircle(int x1, int y1, int colour);
// The circle about (x1, y1) through the column x2. Always 1.
int bres_circle(int x1, int y1, int x2, int colour);
// Bresenham's circle of radius rad >= 0, one octant from the top towards the
// diagonal, mirrored eight ways. Always 1.
int draw_circle(int x_c, int y_c, int rad, int colour);
// The eight mirror images of the offset (x, y), each clipped to the canvas
// bounds (edges included) and recorded on the trail. Always 1.
int plot_cir_pt(int x_c, int y_c, int x, int y, int colour);

}  // namespace paint16
