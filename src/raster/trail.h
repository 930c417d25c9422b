// The pixel trail: every pixel a preview sets, with the colour it had, so
// the preview can be withdrawn without a trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "base/session.h"

namespace paint16 {

// Reads (x, y), pushes its colour on the trail, sets it to c. Callers make
// their own bound test first; (x, y) must lie on the screen. When no room
// can be had for the record the pixel is left alone, so a withdraw still
// restores everything that was set.
void record_pixel(int x, int y, int c);

// How the recording rasterizers plot: a pixel inside `bounds` (corners
// included) is recorded and set to `colour`, any other is dropped. Each
// rasterizer receives one, so the clipping and the recording are written once.
struct TrailPlotter {
  Rect bounds;
  int colour;
  void operator()(int x, int y) const {
    if (bounds.contains(x, y)) record_pixel(x, y, colour);
  }
};

// Puts back the colour of every pixel the trail holds, newest first, and
// empties it: the preview goes.
void withdraw_trail();
// Empties the trail and leaves the pixels: the preview stays.
void commit_trail();
// withdraw_trail for ch = 1, commit_trail for any other value.
void del_bres_line(int ch);

std::size_t trail_size();

// The records, oldest first: back() is the newest, the one restored first.
const std::vector<link>& trail_records();

}  // namespace paint16
