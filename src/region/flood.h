// Flood fill: the 4-connected area of one colour takes another.
#pragma once

#include <cstddef>
#include <limits>

namespace paint16 {

// No cap on a fill's memory beyond what the system gives.
inline constexpr std::size_t kNoFillMemoryLimit = std::numeric_limits<std::size_t>::max();

// The flood-fill tool: recolours the area of the colour under (x, y) in
// `colour`, with the cursor hidden.
void fldfill(int x, int y, int colour);

// Paints the seed (x, y) and every pixel of `background_color` joined to it
// through horizontal and vertical neighbours in `fill_color` (its low four
// bits). Points off the screen never belong to the area. Nothing happens when
// the two colours are equal. The fill takes at most `memory_limit` bytes, its
// copy of the screen and its pending spans, as if memory ran out beyond them:
// without its copy it paints nothing, and when its pending spans cannot grow
// it ends, keeping what it has painted.
void ffill(int x, int y, int background_color, int fill_color, std::size_t memory_limit = kNoFillMemoryLimit);

}  // namespace paint16
