#include <limits>

#include "platform/png_io.h"

namespace paint16 {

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
