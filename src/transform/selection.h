// The selection that Translate, Rotate and Scale share: the rubber-band
// drag, the clamp of the released corner, the ordering of the corners and
// the region file that carries the interior to its new place.
#pragma once

#include <cstdint>
#include <vector>

#include "base/layout.h"
#include "io/scratch_file.h"

namespace paint16 {

struct Selection {
  Rect rect;  // ordered corners, both included; the outline runs along its edge
  // The interior (rect without its edge; empty when rect is under 3 pixels
  // wide or high) as written to the region file.
  SavedRect region;
};

// Drags a selection from the press (x1, y1) with its outline in `colour`,
// clamps the released corner into the target bounds (the press corner stays),
// orders the corners and writes the interior to the region file. The cursor
// stays hidden.
Selection select_region(int x1, int y1, int colour);

// The interior's colours read back from the region file, column by column
// in the order written: x from left to right outside, y downwards inside.
std::vector<std::uint8_t> region_colours(const Selection& sel);

}  // namespace paint16
