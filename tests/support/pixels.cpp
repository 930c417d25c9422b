/*
 * Counts, looks up and generates palette colours for tests. Both rectangle counts share one loop,
 * which takes the pixel source as a callable, so a screenshot and the live screen are counted
 * alike.
 */
#include "support/pixels.h"

namespace paint16::test {
namespace {

template <class At>
int count_where(const At& at, int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += at(x, y) == c;
  }
  return n;
}

}  // namespace

int count_of_colour(const Screen& s, int x1, int y1, int x2, int y2, int c) {
  return count_where([&s](int x, int y) { return s.at(x, y); }, x1, y1, x2, y2, c);
}

int count_of_colour(int x1, int y1, int x2, int y2, int c) {
  return count_where([](int x, int y) { return getpixel(x, y); }, x1, y1, x2, y2, c);
}

int palette_index_of(const Rgb& c) {
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    if (kPalette[i].r == c.r && kPalette[i].g == c.g && kPalette[i].b == c.b) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::uint8_t> random_colours(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint8_t> colours(count);
  for (auto& c : colours) {
    // Unsigned arithmetic wraps, so the sequence is the same everywhere. The colour comes from
    // bits 16 to 19, as the low bits of such a generator repeat quickly; seed 1 gives 6 first.
    seed = seed * 1103515245u + 12345u;
    c = static_cast<std::uint8_t>((seed >> 16) % 16);
  }
  return colours;
}

std::vector<std::uint8_t> canvas_interior(const Screen& s) {
  std::vector<std::uint8_t> out;
  // Columns are the outer loop: (71, 42) comes second, and (72, 41) follows 359 pixels after the
  // first.
  for (int x = 71; x <= 619; ++x) {
    for (int y = 41; y <= 399; ++y) out.push_back(static_cast<std::uint8_t>(s.at(x, y)));
  }
  return out;
}

std::vector<std::uint8_t> picture_file_bytes(const std::vector<std::uint8_t>& colours) {
  std::vector<std::uint8_t> out;
  for (std::uint8_t c : colours) {
    if (c == 10) out.push_back(13);
    out.push_back(c);
  }
  return out;
}

}  // namespace paint16::test
