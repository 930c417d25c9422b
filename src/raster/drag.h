// The rubber-band drag that every previewing tool shares.
#pragma once

#include <functional>

#include "base/layout.h"

namespace paint16 {

// Whether the drag sets the drawing colour to the tool's colour on every poll.
enum class PollColour { kEveryPoll, kNever };
// What happens to the last preview when the drag ends.
enum class DragEnd { kCommit, kKeep };

// Hides the cursor, then polls the mouse until the left button is no longer
// held alone. Whenever the pointer has moved, withdraws the trail and calls
// preview(x, y); the read that ends the drag still moves the preview. Then
// commits the trail or keeps it. Returns the last position read; the cursor
// stays hidden.
Point rubber_band(int x1, int y1, int colour, PollColour poll, DragEnd end,
                  const std::function<void(int, int)>& preview);

// The outline (x1,y1)-(x2,y1)-(x2,y2)-(x1,y2)-(x1,y1) as four bres_line calls.
void draw_frame(int x1, int y1, int x2, int y2, int colour);

// A rubber-band frame from the press (x1, y1). Afterwards the released corner
// is clamped into `clamp` (the press corner is not) and the corners ordered.
Rect drag_frame(int x1, int y1, int colour, PollColour poll, DragEnd end, const Rect& clamp);

}  // namespace paint16
