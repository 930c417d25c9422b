// Flood fill: the 4-connected area of one colour takes another.
#pragma once

#include <cstddef>

namespace paint16 {

// The flood-fill tool: recolours the area of the colour under (x, y) in
// `color`, with the cursor hidden. Always 1.
int fldfill(int x, int y, int colour);

// Paints every pixel of `background_color` joined to the seed (x, y) through
// horizontal and vertical neighbours in `fill_color`, breadth first from the
// seed (neighbours above, right, below, left). Colours 0..15. Points off the
// screen never belong to the area. Nothing happens when the two colours are
// equal. If the queue cannot grow, the fill ends, keeping what it has painted.
void ffill(int x, int y, int background_color, int fill_color);

// Appends (x, y), a point on the screen, to the back of the fill queue.
// Throws std::bad_alloc when the queue cannot grow.
void insert(int x, int y);

// Caps the points the fill queue may hold at once, as if memory ran out
// beyond them; 0 lifts the cap. Lets tests reach the out-of-memory path.
void set_fill_queue_limit(std::size_t points);

}  // namespace paint16
