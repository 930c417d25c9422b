// Text of the graphics layer, in the 8x8 font.
#pragma once

#include <string_view>

namespace paint16 {

// Only the default 8x8 font, horizontal, size 1, exists.
void settextstyle(int font, int direction, int size);

// Text in the drawing colour at (x, y), the top-left of its first 8x8 cell.
void outtextxy(int x, int y, std::string_view s);
void moveto(int x, int y);
// Text at the current position; the position moves 8 pixels right per character.
void outtext(std::string_view s);
int getx();
int gety();

}  // namespace paint16
