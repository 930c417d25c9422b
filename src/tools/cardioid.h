// The cardioid tool.
#pragma once

namespace paint16 {

// Rubber-band cardioid from the press (x1, y1), its size the horizontal
// distance to the pointer; the last one stays.
void drawcardiod(int x1, int y1, int colour);
// The cardioid of size r (0 counts as 1) with its tip at (x + r, y), each
// point within 100..620 by 40..400 (edges included) recorded on the trail.
void bres_cardiod(int x, int y, int r, int colour);

}  // namespace paint16
