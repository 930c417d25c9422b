// The rectangle tool.
#pragma once

namespace paint16 {

// Rubber-band outline between the press (x1, y1) and the pointer, both
// corners included; filled with the chosen fill once a pattern has been
// chosen and the release lies on the canvas.
void drawrect(int x1, int y1, int colour);

}  // namespace paint16
