// Window line clipping: lines clipped against a dragged window, Cohen and
// Sutherland's way.
#pragma once

#include <array>

#include "base/geometry.h"

namespace paint16 {

// The tool: drags the window from the press (x1, y1) in `colour`, its outline
// kept on the trail; then each pair of left clicks inside the target bounds
// gives a line for clip_line, until a right click withdraws the outline.
// The cursor is shown from the end of the drag on.
void lineclip(int x1, int y1, int colour);

// Draws the part of (x1,y1)-(x2,y2) inside `window` (x1..x2 by y1..y2, edges
// included) in `colour`, end points included; a line found to miss the window
// is drawn white from its end points as they stand then, and one whose
// clipping would never end is drawn white as given. Leaves the drawing
// colour at what it drew in.
void clip_line(const Rect& window, int x1, int y1, int x2, int y2, int colour);

// What clipping makes of a line: drawn in the colour when visible, else white.
struct ClippedLine {
  bool visible;
  int x1, y1, x2, y2;
};
// The clipping of clip_line without the drawing; a line whose clipping
// would never end comes back as given, not visible.
ClippedLine clip_segment(const Rect& window, int x1, int y1, int x2, int y2);

// Where a point lies: [0] left of, [1] right of, [2] above, [3] below the window.
using RegionCode = std::array<int, 4>;

// Fills c with the region code of (x, y); a point on an edge is not beyond it.
void encode(const Rect& window, int x, int y, RegionCode& c);
// Whether both points lie in the window.
bool accept(const RegionCode& c1, const RegionCode& c2);
// Whether both points lie beyond one and the same edge.
bool reject(const RegionCode& c1, const RegionCode& c2);
// Exchanges the end points and their codes when (x1, y1) lies in the window,
// so that end point 1 is the one to move.
void swap_if_needed(const Rect& window, int& x1, int& y1, int& x2, int& y2, RegionCode& c1, RegionCode& c2);

}  // namespace paint16
