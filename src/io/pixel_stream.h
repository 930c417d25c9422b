// The pixel stream: the byte form of every file the program writes. A colour
// other than 10 is one byte of its value; colour 10 is the two bytes 13, 10.
// Reading, 13 followed by 10 is one pixel 10 and every other byte is one
// pixel of its value. There is no header, count or terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/geometry.h"

namespace paint16 {

using Bytes = std::vector<std::uint8_t>;

// The two bytes that stand for one pixel of colour 10.
inline constexpr std::uint8_t kStreamPairFirst = 13;
inline constexpr std::uint8_t kStreamPairSecond = 10;
// The most bytes one pixel takes.
inline constexpr std::size_t kMaxBytesPerPixel = 2;

// The colours, in order, as a pixel stream.
Bytes encode_pixels(std::span<const std::uint8_t> colours);
// Decodes at most `count` pixels from the front of `bytes`; fewer when the
// data ends first. A byte above 15 decodes as white (15).
std::vector<std::uint8_t> decode_pixels(std::span<const std::uint8_t> bytes, std::size_t count);

// The screen pixels of r, corners included, column by column.
std::vector<std::uint8_t> read_rect_pixels(const Rect& r);
// The screen pixels of r, corners included, column by column, as a pixel stream.
Bytes encode_rect(const Rect& r);
// Sets the pixels of r, corners included, column by column, from `colours`;
// pixels beyond the end of `colours` become white (15).
void draw_rect_pixels(const Rect& r, std::span<const std::uint8_t> colours);
// Decodes a stream into r, corners included, column by column: exactly the
// pixels of r are taken from the data, the rest of the data is ignored, and
// pixels past its end become white (15), as do bytes above 15.
void draw_rect_from_stream(const Rect& r, std::span<const std::uint8_t> bytes);

}  // namespace paint16
