// What the graphics layer's own files share: the state it remembers between
// calls and the few routines every part draws with. Only the graphics
// layer's files include it; the rest of the program includes graphics.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/session.h"
#include "platform/graphics.h"

namespace paint16::graphics_internal {

inline constexpr int kColourMask = 15;
inline constexpr int kPatternSize = 8;

// Rows of each fill style, top first; the most significant bit is the left pixel.
inline constexpr std::uint8_t kFillPatterns[kFillStyleCount][kPatternSize] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // EMPTY_FILL
    {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},  // SOLID_FILL
    {0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00},  // LINE_FILL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // LTSLASH_FILL
    {0x07, 0x0e, 0x1c, 0x38, 0x70, 0xe0, 0xc1, 0x83},  // SLASH_FILL
    {0x07, 0x83, 0xc1, 0xe0, 0x70, 0x38, 0x1c, 0x0e},  // BKSLASH_FILL
    {0x5a, 0x2d, 0x96, 0x4b, 0xa5, 0xd2, 0x69, 0xb4},  // LTBKSLASH_FILL
    {0xff, 0x88, 0x88, 0x88, 0xff, 0x88, 0x88, 0x88},  // HATCH_FILL
    {0x18, 0x24, 0x42, 0x81, 0x81, 0x42, 0x24, 0x18},  // XHATCH_FILL
    {0xcc, 0x33, 0xcc, 0x33, 0xcc, 0x33, 0xcc, 0x33},  // INTERLEAVE_FILL
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // WIDE_DOT_FILL
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // CLOSE_DOT_FILL
};

inline std::uint8_t& pixel_at(int x, int y) {
  return session.graphics.pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
}

inline std::uint8_t pattern_colour(int x, int y) {
  const std::uint8_t row = kFillPatterns[session.graphics.fill_style][y & (kPatternSize - 1)];
  const bool set = (row >> (kPatternSize - 1 - (x & (kPatternSize - 1)))) & 1;
  return set ? static_cast<std::uint8_t>(session.graphics.fill_colour) : std::uint8_t{BLACK};
}

// Widens what changed by r, which lies on the screen. A side is written only
// when it moves: most pixels move none, and four plain stores would be
// merged into one wide store that the next pixel's narrow loads wait on.
inline void note_changed_on_screen(const Rect& r) {
  Rect& c = session.graphics.changed;
  if (r.x1 < c.x1) c.x1 = r.x1;
  if (r.y1 < c.y1) c.y1 = r.y1;
  if (r.x2 > c.x2) c.x2 = r.x2;
  if (r.y2 > c.y2) c.y2 = r.y2;
}

// Counts a change to the pixels of x1..x2 by y1..y2 (any values, clamped
// to the screen), for every open account of changes.
void note_changed(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
void note_changed(const Rect& r);

// The same for one pixel on the screen: the rasterizers' common case.
inline void note_changed_pixel(int x, int y) {
  ++session.graphics.generation;
  if (!session.graphics.changed.contains(x, y)) note_changed_on_screen({x, y, x, y});
}

// Sets a pixel in the drawing colour; the caller notes the change.
inline void plot(int x, int y) {
  if (on_screen(x, y)) pixel_at(x, y) = static_cast<std::uint8_t>(session.graphics.colour);
}

// Fills row y from x1 to x2 (x1 <= x2, both included) with the fill pattern.
// Here, to be inlined in the bars and the filled curves alike.
inline void fill_span(int x1, int x2, int y) {
  if (y < 0 || y >= kScreenHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  // The row of the pattern and the colour held apart from the state, which
  // the pixels written could alias.
  const std::uint8_t row = kFillPatterns[session.graphics.fill_style][y & (kPatternSize - 1)];
  const auto colour = static_cast<std::uint8_t>(session.graphics.fill_colour);
  // A mask, not a choice: a branch on each bit of the pattern runs at the
  // mercy of where the loop lands in the program.
  for (int x = x1; x <= x2; ++x) {
    const auto set = static_cast<std::uint8_t>((row >> (kPatternSize - 1 - (x & (kPatternSize - 1)))) & 1);
    pixel_at(x, y) = static_cast<std::uint8_t>(colour & (0 - set));  // BLACK where the bit is clear
  }
}

}  // namespace paint16::graphics_internal
