// The ellipse tool and its recording ellipse rasterizer: an incremental
// ellipse about the press point, every pixel clipped to the canvas bounds and
// recorded on the pixel trail. The graphics library's ellipse() and sector()
// record nothing; the tool fills with sector.
#pragma once

namespace paint16 {

// Rubber-band ellipse centred on the press (x1, y1), its semi-axes twice the
// pointer's distances plus 5; filled with the chosen fill once a pattern has
// been chosen and the ellipse keeps clear of the fill box.
void drawellipse(int x1, int y1, int colour);
// The axis-parallel ellipse with semi-axes r1 (horizontal) and r2 (vertical),
// both positive, one quadrant in two regions, mirrored four ways.
void bres_ellipse(int xc, int yc, float r1, float r2, int colour);
// The four mirror images of the offset (x, y), each clipped to the canvas
// bounds (edges included) and recorded on the trail.
void plot_ellipse_points(int x_c, int y_c, int x, int y, int colour);

}  // namespace paint16
