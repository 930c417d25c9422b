// The screen of the graphics layer: its size, its palette, the framebuffer
// and the accounts of what changed in it, and the drawing colour.
#pragma once

#include <array>
#include <cstdint>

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

struct Rgb { std::uint8_t r, g, b; };
// RGB of each palette index, for the window and the screenshots.
extern const std::array<Rgb, 16> kPalette;

using Framebuffer = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// The screen itself, row-major, one palette index per byte, for the devices
// to present; every change goes through the graphics layer's routines.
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

}  // namespace paint16
