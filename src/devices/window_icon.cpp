/*
 * Expands the icon's palette indices into opaque 32-bit pixels and hands them to SDL as the
 * window's icon.
 */
#include "devices/window_icon.h"

#include <SDL.h>

#include <vector>

#include "platform/graphics.h"

namespace paint16 {

void set_window_icon(SDL_Window* window) {
  std::vector<Uint32> argb(static_cast<std::size_t>(kWindowIconSize) * kWindowIconSize);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const Rgb c = kPalette[kWindowIconPixels[i]];
    argb[i] = 0xFF000000u | static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 | c.b;
  }
  // The surface borrows argb's memory, so the vector must outlive it. A row is 64 * 4 = 256 bytes,
  // with no padding.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), kWindowIconSize, kWindowIconSize, 32,
                                                         kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);  // SDL copies the pixels
  SDL_FreeSurface(icon);
}

}  // namespace paint16
