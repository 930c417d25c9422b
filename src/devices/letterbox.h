// Where the 640x480 screen lands in a window, and drawing it there: free of
// SDL, so the arithmetic and the scaling are tested on plain memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "platform/graphics.h"

namespace paint16 {

// The screen image inside a drawable area, the rest black. Where a whole
// factor fits, the image is the screen enlarged by the largest one; in a
// smaller area it is the largest 4:3 image that fits.
struct Letterbox {
  int x = 0;  // left edge of the image, in drawable pixels
  int y = 0;  // top edge
  int width = kScreenWidth;
  int height = kScreenHeight;
  friend bool operator==(const Letterbox&, const Letterbox&) = default;
};
Letterbox letterbox(int drawable_width, int drawable_height);

// The largest whole factor at which a 640x480 image fits an area of that size; at least 1.
int fitting_scale(int width, int height);

// The screen pixel under drawable pixel (px, py), clamped into 0..639 and 0..479.
void drawable_to_screen(const Letterbox& box, int px, int py, int* x, int* y);

// The drawable pixels that show the screen pixels of r, corners included;
// false when none does (a column or row that a smaller image leaves out).
bool drawable_rect(const Letterbox& box, const Rect& r, Rect* out);

// A drawable's memory: `pixels` row-major with `pitch` bytes a row, and
// `bytes_per_pixel` (2 or 4) bytes a pixel.
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;
  int bytes_per_pixel = 4;
};

// Draws drawable rectangle d (inside the image) from the screen, nearest
// neighbour, each palette index turned into the pixel value colours[index].
// `columns` is scratch space kept between calls.
void scale_into(const Framebuffer& screen, const Letterbox& box, const Rect& d,
                const std::array<std::uint32_t, 16>& colours, const PixelTarget& target,
                std::vector<int>* columns);

}  // namespace paint16
