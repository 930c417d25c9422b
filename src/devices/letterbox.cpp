#include "devices/letterbox.h"

#include <algorithm>
#include <cstring>

namespace paint16 {
namespace {

// C++ division rounds towards zero, so negative values, which arise left of or above the image,
// are handled apart: -1 over 640 gives -(640 / 640) = -1, not 0. b must be positive.
int floor_div(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }
int ceil_div(long long a, long long b) { return -floor_div(-a, b); }

// The screen coordinate under image coordinate d, where the image is `image`
// pixels long against the screen's `screen`.
int source_of(int d, int image, int screen) { return floor_div(static_cast<long long>(d) * screen, image); }

template <typename Pixel>
void scale_rows(const Framebuffer& screen, const Letterbox& box, const Rect& d,
                const std::array<std::uint32_t, 16>& colours, const PixelTarget& target,
                const std::vector<int>& columns) {
  const std::size_t row_bytes = static_cast<std::size_t>(d.width()) * sizeof(Pixel);
  int previous_source = -1;
  const std::uint8_t* previous_row = nullptr;
  for (int dy = d.y1; dy <= d.y2; ++dy) {
    std::uint8_t* row = target.pixels + static_cast<std::ptrdiff_t>(dy) * target.pitch +
                        static_cast<std::ptrdiff_t>(d.x1) * static_cast<std::ptrdiff_t>(sizeof(Pixel));
    const int sy = source_of(dy - box.y, box.height, kScreenHeight);
    if (sy == previous_source) {
      // An enlarged row repeats the one above it.
      std::memcpy(row, previous_row, row_bytes);
      continue;
    }
    const std::uint8_t* source = screen.data() + static_cast<std::size_t>(sy) * kScreenWidth;
    auto* out = reinterpret_cast<Pixel*>(row);
    for (const int sx : columns) *out++ = static_cast<Pixel>(colours[source[sx] & 15]);
    previous_source = sy;
    previous_row = row;
  }
}

}  // namespace

int fitting_scale(int width, int height) {
  // 1920x1080 gives min(3, 2) = 2; a size below one screen still gives 1.
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

Letterbox letterbox(int drawable_width, int drawable_height) {
  Letterbox box;
  if (drawable_width >= kScreenWidth && drawable_height >= kScreenHeight) {
    const int scale = fitting_scale(drawable_width, drawable_height);
    box.width = kScreenWidth * scale;
    box.height = kScreenHeight * scale;
  } else {
    // The tighter side decides: 800x240 gives min(800, 320) = 320 wide and 240 high. The lower
    // limit of 1 matters because source_of divides by these sizes.
    box.width = std::max(1, std::min(drawable_width, drawable_height * kScreenWidth / kScreenHeight));
    box.height = std::max(1, box.width * kScreenHeight / kScreenWidth);
  }
  box.x = (drawable_width - box.width) / 2;
  box.y = (drawable_height - box.height) / 2;
  return box;
}

// A press on the bars beside the image is clamped to the nearest edge pixel.
void drawable_to_screen(const Letterbox& box, int px, int py, int* x, int* y) {
  *x = std::clamp(source_of(px - box.x, box.width, kScreenWidth), 0, kScreenWidth - 1);
  *y = std::clamp(source_of(py - box.y, box.height, kScreenHeight), 0, kScreenHeight - 1);
}

bool drawable_rect(const Letterbox& box, const Rect& r, Rect* out) {
  // The image pixels whose source lies in r.x1..r.x2: from ceil(x1 * w / 640)
  // to ceil((x2 + 1) * w / 640) - 1, and likewise down.
  out->x1 = box.x + ceil_div(static_cast<long long>(r.x1) * box.width, kScreenWidth);
  out->x2 = box.x + ceil_div(static_cast<long long>(r.x2 + 1) * box.width, kScreenWidth) - 1;
  out->y1 = box.y + ceil_div(static_cast<long long>(r.y1) * box.height, kScreenHeight);
  out->y2 = box.y + ceil_div(static_cast<long long>(r.y2 + 1) * box.height, kScreenHeight) - 1;
  // A shrunk image can skip screen pixels: at width 320, column 1 alone gives 1..0, an empty
  // range, and the result is false.
  return out->x1 <= out->x2 && out->y1 <= out->y2;
}

void scale_into(const Framebuffer& screen, const Letterbox& box, const Rect& d,
                const std::array<std::uint32_t, 16>& colours, const PixelTarget& target,
                std::vector<int>* columns) {
  // Every row uses the same source columns, so they are worked out once; clearing the caller's
  // vector keeps its storage for the next call.
  columns->clear();
  for (int dx = d.x1; dx <= d.x2; ++dx) columns->push_back(source_of(dx - box.x, box.width, kScreenWidth));
  if (target.bytes_per_pixel == 2) {
    scale_rows<std::uint16_t>(screen, box, d, colours, target, *columns);
  } else {
    scale_rows<std::uint32_t>(screen, box, d, colours, target, *columns);
  }
}

}  // namespace paint16
