// Pixels as the tests look at them: of a screenshot, or of the in-memory
// screen as it is now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace paint16::test {

// The 640x480 screen of a screenshot, as palette indices.
struct Screen {
  std::vector<std::uint8_t> pixels;  // row-major, empty when no screenshot was written
  int at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y) * 640 + x); }
  bool empty() const { return pixels.empty(); }
};

// How many pixels of the rectangle (both corners included) of the screenshot have colour c.
int count_of_colour(const Screen& s, int x1, int y1, int x2, int y2, int c);
// How many pixels of the rectangle (both corners included) of the screen have colour c now.
int count_of_colour(int x1, int y1, int x2, int y2, int c);

// The palette index of exactly this colour, -1 when it is none of the 16.
int palette_index_of(const Rgb& c);

// `count` colours, each of the 16 as likely, the same for the same seed.
std::vector<std::uint8_t> random_colours(std::size_t count, std::uint32_t seed);
// The canvas interior of a screenshot, column by column as a picture file holds it.
std::vector<std::uint8_t> canvas_interior(const Screen& s);
// The bytes of a picture file of these colours, written apart from the
// program's own encoder: light green (10) as 13, 10, every other colour as is.
std::vector<std::uint8_t> picture_file_bytes(const std::vector<std::uint8_t>& colours);

}  // namespace paint16::test
