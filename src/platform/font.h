// The 8x8 text font, compiled in from the console font at build time.
#pragma once

#include <cstdint>

namespace paint16 {

inline constexpr int kGlyphSize = 8;

// Glyph rows of each character code, top row first; the most significant
// bit of a row is its leftmost pixel.
extern const std::uint8_t kFont8x8[256][kGlyphSize];

}  // namespace paint16
