// The screen of the graphics layer: its size, its palette, the framebuffer
// and the accounts of what changed in it, and the drawing colour.
#pragma once

#include <array>
#include <cstdint>
#include <span>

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

// An account of the changes to the framebuffer, for whoever needs to know
// what changed since they last looked: each opens one of its own and reads
// it, and the graphics layer does not know who they are. The graphics layer
// holds on to an open account, so it is neither copied nor moved.
class ChangeAccount {
 public:
  ChangeAccount() = default;  // closed: it counts nothing until opened
  ~ChangeAccount() { close(); }
  ChangeAccount(const ChangeAccount&) = delete;
  ChangeAccount& operator=(const ChangeAccount&) = delete;

  // Counts every change from now on and none before; an open account is emptied.
  void open();
  void close();
  bool is_open() const { return open_; }
  // The bounding rectangle of every change counted since the account was
  // opened or last taken, corners included; false when nothing changed.
  bool take(Rect* r);
  // What take would give, the account left as it is.
  bool peek(Rect* r) const;

 private:
  Rect changed_ = kEmptyRect;
  bool open_ = false;
};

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
