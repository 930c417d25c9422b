// The part of png_io.h that is the same in both builds: writing files over
// whichever encoder the build has, and the nearest palette colour.
#include <limits>

#include "platform/output_file.h"
#include "platform/png_io.h"

namespace paint16 {

Status write_palette_png(const std::string& path, int width, int height, const std::uint8_t* indices) {
  std::vector<std::uint8_t> png;
  if (Status encoded = encode_palette_png(width, height, indices, &png); !encoded) return encoded;
  return write_output_file(path, png, /*sync=*/false);
}

Status write_screenshot(const std::string& path) {
  return write_palette_png(path, kScreenWidth, kScreenHeight, framebuffer().data());
}

int nearest_palette_index(Rgb c) {
  int best = 0;
  long best_d = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    const long dr = long{c.r} - kPalette[i].r;
    const long dg = long{c.g} - kPalette[i].g;
    const long db = long{c.b} - kPalette[i].b;
    const long d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace paint16
