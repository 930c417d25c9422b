// The ellipse tool: an incremental ellipse about the press point.
#pragma once

namespace paint16 {

// Rubber-band ellipse centred on the press (x1, y1), its semi-axes twice the
// pointer's distances plus 5; filled with the chosen fill once a pattern has
// been chosen and the ellipse keeps clear of the fill box. Always 1.
int drawellipse(int x1, int y1, int colour);
// The axis-parallel ellipse with semi-axes r1 (horizontal) and r2 (vertical),
// both positive, one quadrant in two regions, mirrored four ways. Always 1.
int bres_ellipse(int xc, int yc, float r1, float r2, int colour);
// The four mirror images of the offset (x, y), each clipped to the canvas
// bounds (edges included) and recorded on the trail. Always 1.
int plot_ellipse_points(int x_c, int y_c, int x, int y, int colour);

}  // namespace paint16
