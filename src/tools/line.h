// The line tool.
#pragma once

namespace paint16 {

// Rubber-band line from the press (x1, y1) to the pointer, both ends
// included; the line at the release stays.
void drawline(int x1, int y1, int colour);

}  // namespace paint16
