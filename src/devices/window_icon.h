// The window's icon: the icon the install puts in the desktop's icon theme,
// drawn by generators/icongen.cpp at build time, for a window manager that does
// not match the window to its desktop entry. SDL's window is only named here.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace paint16 {

inline constexpr int kWindowIconSize = 64;

// The icon's pixels, palette indices row by row: a source that icongen writes.
extern const std::uint8_t kWindowIconPixels[kWindowIconSize * kWindowIconSize];

// Makes the icon the icon of `window`; a window without it keeps the default.
void set_window_icon(SDL_Window* window);

}  // namespace paint16
