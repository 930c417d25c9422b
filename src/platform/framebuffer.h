// The screen of the graphics layer: its size, its palette, the framebuffer
// and the accounts of what changed in it, and the drawing colour.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/geometry.h"
#include "base/change_account.h"
#include "base/layout.h"

namespace paint16 {

// The whole screen, corners included.
inline constexpr Rect kScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// Palette indices of the 16-colour screen.
enum Colour : int {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

struct Rgb { std::uint8_t r, g, b; };
// RGB of each palette index, for the window and the screenshots.
extern const std::array<Rgb, 16> kPalette;

// The screen itself, row-major, one palette index per byte, for the devices
// to present; every change goes through the graphics layer's routines.
const Framebuffer& framebuffer();
// Counts changes to the framebuffer, so a device knows when to present.
std::uint64_t frame_generation();

// An account of the changes to the framebuffer, for whoever needs to know
// what changed since they last looked, is a ChangeAccount
// (base/change_account.h); its routines are the graphics layer's.

// The smallest rectangle that holds every pixel of r (on the screen) in which
// screens a and b differ, the pixels of `left_out` aside; empty when none
// does. left_out holds at most three rectangles, in the order of their left
// edges, no two of them sharing a column.
Rect bounding_difference(const Framebuffer& a, const Framebuffer& b, const Rect& r,
                         std::span<const Rect> left_out = {});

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

}  // namespace paint16
