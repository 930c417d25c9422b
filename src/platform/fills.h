// The fill patterns of the graphics layer, and the fills that use them:
// bars and the flood fill. Pieslices and sectors fill in them too.
#pragma once

namespace paint16 {

// The 12 predefined 8x8 fill styles, numbered as the library numbers them.
enum FillStyle : int {
  EMPTY_FILL, SOLID_FILL, LINE_FILL, LTSLASH_FILL, SLASH_FILL, BKSLASH_FILL,
  LTBKSLASH_FILL, HATCH_FILL, XHATCH_FILL, INTERLEAVE_FILL, WIDE_DOT_FILL, CLOSE_DOT_FILL
};
inline constexpr int kFillStyleCount = 12;

// Selects fill style 0..11 and fill colour c for bar, floodfill, pieslice and
// sector; any other style leaves the fill as it was.
void setfillstyle(int style, int c);

// Filled in the fill style and colour, no outline; corners in any order, both included.
void bar(int left, int top, int right, int bottom);
// The pattern colour of pixel (x, y) under the current fill: fill colour or 0.
int fill_colour_at(int x, int y);
// Fills the area around (x, y) that is bounded by the border colour.
void floodfill(int x, int y, int border);

}  // namespace paint16
