// The circle tool and its recording circle rasterizer: Bresenham's circle
// about the press point, every pixel clipped to the canvas bounds and
// recorded on the pixel trail. The graphics library's circle() and
// pieslice() record nothing; the tool fills with pieslice.
#pragma once

namespace paint16 {

// Rubber-band circle centred on the press (x1, y1), its radius the
// horizontal distance to the pointer; filled with the chosen fill once a
// pattern has been chosen and the disc keeps clear of the fill box.
void drawcircle(int x1, int y1, int colour);
// The circle about (x1, y1) through the column x2.
void bres_circle(int x1, int y1, int x2, int colour);
// Bresenham's circle of radius rad >= 0, one octant from the top towards the
// diagonal, mirrored eight ways.
void draw_circle(int x_c, int y_c, int rad, int colour);
// The eight mirror images of the offset (x, y), each clipped to the canvas
// bounds (edges included) and recorded on the trail.
void plot_cir_pt(int x_c, int y_c, int x, int y, int colour);

}  // namespace paint16
