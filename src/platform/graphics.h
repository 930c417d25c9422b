// The graphics layer: a BGI-style library over a 640x480 framebuffer of
// palette indices. Every pixel the program shows goes through here; the
// devices only read the framebuffer to present it or to write a screenshot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/geometry.h"

namespace paint16 {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
// The whole screen, corners included.
inline constexpr Rect kScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// Palette indices of the 16-colour screen.
enum Colour : int {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

// The 12 predefined 8x8 fill styles, numbered as the library numbers them.
enum FillStyle : int {
  EMPTY_FILL, SOLID_FILL, LINE_FILL, LTSLASH_FILL, SLASH_FILL, BKSLASH_FILL,
  LTBKSLASH_FILL, HATCH_FILL, XHATCH_FILL, INTERLEAVE_FILL, WIDE_DOT_FILL, CLOSE_DOT_FILL
};
inline constexpr int kFillStyleCount = 12;

struct Rgb { std::uint8_t r, g, b; };
// RGB of each palette index, for the window and the screenshots.
extern const std::array<Rgb, 16> kPalette;

using Framebuffer = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// The screen itself, row-major, one palette index per byte, for the devices
// to present; every change goes through the routines below.
const Framebuffer& framebuffer();
// Counts changes to the framebuffer, so a device knows when to present.
std::uint64_t frame_generation();
// The bounding rectangle of every change since the last call, corners
// included; false when nothing changed. The device presenting calls it.
bool take_changed_rect(Rect* r);
// The same account kept apart for the undo history, so that presenting
// does not reset it: every change since this one's last call.
bool take_history_changed_rect(Rect* r);
// The same for the timelapse's frames, kept apart from the presenting's:
// every change since its own last call; with `keep`, that call does not count.
bool take_timelapse_rect(Rect* r, bool keep = false);

inline bool on_screen(int x, int y) {
  return static_cast<unsigned>(x) < kScreenWidth && static_cast<unsigned>(y) < kScreenHeight;
}

// Opens the screen: all black, colour 15, solid white fill, position (0,0).
// The driver path is accepted and not used.
void initgraph(int* driver, int* mode, const char* path);
// Leaves graphics mode: tells the device the session is over.
void closegraph();
// Every pixel becomes colour 0 and the position returns to (0,0).
void cleardevice();
void clearviewport();

void setcolor(int c);
int getcolor();
// Selects fill style 0..11 and fill colour c for bar, floodfill, pieslice and
// sector; any other style leaves the fill as it was.
void setfillstyle(int style, int c);
// Only the default 8x8 font, horizontal, size 1, exists.
void settextstyle(int font, int direction, int size);

// Sets one pixel; off the screen nothing happens.
void putpixel(int x, int y, int c);
// Reads one pixel; off the screen it is 0.
int getpixel(int x, int y);
// Sets one pixel and returns the colour it had, as getpixel then putpixel.
int exchange_pixel(int x, int y, int c);

// The library's rasterizers, line to floodfill below, draw onto the screen
// and record nothing. The tools draw their rubber-band previews with the
// recording rasterizers instead: bres_line and the circle and ellipse tools'.

// Line in the drawing colour, both end points included.
void line(int x1, int y1, int x2, int y2);
// Outline in the drawing colour, both corners included.
void rectangle(int left, int top, int right, int bottom);
// Filled in the fill style and colour, no outline; corners in any order, both included.
void bar(int left, int top, int right, int bottom);
// The pattern colour of pixel (x, y) under the current fill: fill colour or 0.
int fill_colour_at(int x, int y);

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
// Fills the area around (x, y) that is bounded by the border colour.
void floodfill(int x, int y, int border);

// Text in the drawing colour at (x, y), the top-left of its first 8x8 cell.
void outtextxy(int x, int y, std::string_view s);
void moveto(int x, int y);
// Text at the current position; the position moves 8 pixels right per character.
void outtext(std::string_view s);
int getx();
int gety();

// Blocks of pixels. Corners are included; pixels off the screen are not
// written and read as 0. Colours keep their low four bits.

// Sets every pixel of r to colour c, whatever the fill style.
void fill_solid(const Rect& r, int c);
// The pixels of r column by column (x outside, y inside) into `out`.
void read_columns(const Rect& r, std::uint8_t* out);
// Sets the pixels of r column by column from `in`, column k starting at
// in + k * column_stride.
void write_columns(const Rect& r, const std::uint8_t* in, std::size_t column_stride);
// The pixels of r row by row into `out`.
void read_block(const Rect& r, std::uint8_t* out);
// Sets the pixels of r row by row from `in`.
void write_block(const Rect& r, const std::uint8_t* in);

}  // namespace paint16
