// The whole user interface as drawn at start-up, and the two curved tool
// icons.
#pragma once

namespace paint16 {

// Draws the whole layout once, at start-up: background, tool palette and
// transform buttons, colour and pattern palettes with their indicators, menu
// bar and the empty canvas. It draws into the framebuffer, the screen that
// the devices show. Leaves the drawing colour black and the fill solid white.
void screen();

// The cardioid tool's icon (the tool is drawcardiod): plots the cardioid
// r(1 + cos th) about the pole (x - r, y) as single pixels in `colour`,
// starting at its tip (x + r, y), straight onto the screen.
void cardiod(int x, int y, int r, int colour);

// The spiral tool's icon (the tool is drawspiral, its curve draw_spiral):
// half circles of radius 1, 6, 11, ... up to r, alternately left of the
// centre (x, y) and right of (x, y + 5), each starting where the last one
// ended.
void spiral(int x, int y, int r, int colour);

}  // namespace paint16
