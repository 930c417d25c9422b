// Pixels, lines and curves of the graphics layer.
#pragma once

namespace paint16 {

// Sets one pixel; off the screen nothing happens.
void putpixel(int x, int y, int c);
// Reads one pixel; off the screen it is 0.
int getpixel(int x, int y);
// Sets one pixel and returns the colour it had, as getpixel then putpixel.
int exchange_pixel(int x, int y, int c);

// The library's rasterizers, these and bar and floodfill, draw onto the
// screen and record nothing. The tools draw their rubber-band previews with
// the recording rasterizers instead: bres_line and the circle and ellipse tools'.

// Line in the drawing colour, both end points included.
void line(int x1, int y1, int x2, int y2);
// Outline in the drawing colour, both corners included.
void rectangle(int left, int top, int right, int bottom);

// Circle outline of radius r in the drawing colour.
void circle(int x, int y, int r);
// Arc of radius r from start to end degrees, counter-clockwise; a start larger
// than the end runs through 0.
void arc(int x, int y, int start, int end, int r);
// Elliptical arc with semi-axes rx, ry, from start to end degrees.
void ellipse(int x, int y, int start, int end, int rx, int ry);
// Filled disc (start 0, end 360) with its outline in the drawing colour.
void pieslice(int x, int y, int start, int end, int r);
// Filled ellipse (start 0, end 360) with its outline in the drawing colour.
void sector(int x, int y, int start, int end, int rx, int ry);

}  // namespace paint16
