// Blocks of pixels, for the region tools, the transforms and the files.
// Corners are included; pixels off the screen are not written and read as 0.
// Colours keep their low four bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/geometry.h"

namespace paint16 {

// Sets every pixel of r to colour c, whatever the fill style.
void fill_solid(const Rect& r, int c);
// The pixels of r column by column (x outside, y inside) into `out`.
void read_columns(const Rect& r, std::uint8_t* out);
// Sets the pixels of r column by column from `in`, column k starting at
// in + k * column_stride.
void write_columns(const Rect& r, const std::uint8_t* in, std::size_t column_stride);
// The pixels of r row by row into `out`.
void read_block(const Rect& r, std::uint8_t* out);
// Sets the pixels of r row by row from `in`.
void write_block(const Rect& r, const std::uint8_t* in);

}  // namespace paint16
