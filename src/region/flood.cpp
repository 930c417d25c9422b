#include "region/flood.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "base/geometry.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "platform/span_fill.h"

namespace paint16 {
namespace {

constexpr int kColourMask = 0x0F;  // what a pixel of the framebuffer can hold
constexpr std::size_t kScreenBytes = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

// Paints the area of `background` around the seed on a copy of the screen:
// a pixel is inside while it has that colour, and painting a run takes it,
// as `paint` differs from it. The rectangle holding every pixel painted.
Rect paint_area(std::uint8_t* pixels, int x, int y, std::uint8_t background, std::uint8_t paint,
                std::size_t byte_limit) {
  const auto row = [pixels](int py) { return pixels + static_cast<std::size_t>(py) * kScreenWidth; };
  Rect painted{x, y, x, y};
  fill_spans(
      x, y, [row, background](int px, int py) { return row(py)[px] == background; },
      [row, paint, &painted](int py, int l, int r) {
        std::fill(row(py) + l, row(py) + r + 1, paint);
        painted = {std::min(painted.x1, l), std::min(painted.y1, py), std::max(painted.x2, r),
                   std::max(painted.y2, py)};
      },
      byte_limit);  // a fill that ran out of memory keeps what it painted
  return painted;
}

}  // namespace

void fldfill(int x, int y, int colour) {
  mouse_hide();
  const int bcolor = getpixel(x, y);
  ffill(x, y, bcolor, colour);
  showcursor();
}

void ffill(int x, int y, int background_color, int fill_color, std::size_t memory_limit) {
  if (background_color == fill_color) return;
  const auto paint = static_cast<std::uint8_t>(fill_color & kColourMask);
  // A fill that paints the background colour itself would never end.
  if (paint == background_color || !on_screen(x, y) || memory_limit < kScreenBytes) return;

  // The fill runs on a copy of the screen; the rows it painted go back.
  std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[kScreenBytes]);
  if (!pixels) return;
  read_block(kScreenRect, pixels.get());
  Rect painted{x, y, x, y};
  if (background_color < BLACK || background_color > WHITE) {
    // No pixel can have that colour: the seed is the whole area.
    pixels[static_cast<std::size_t>(y) * kScreenWidth + x] = paint;
  } else {
    painted = paint_area(pixels.get(), x, y, static_cast<std::uint8_t>(background_color), paint,
                         memory_limit - kScreenBytes);
  }
  for (int row = painted.y1; row <= painted.y2; ++row) {
    write_block({painted.x1, row, painted.x2, row},
                pixels.get() + static_cast<std::size_t>(row) * kScreenWidth + painted.x1);
  }
}

}  // namespace paint16
