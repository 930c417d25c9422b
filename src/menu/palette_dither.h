// Dithering an image to the 16 colours so that, seen from a normal
// distance, it looks like the image: each pixel one colour of the palette,
// the colours mixed by the eye.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/framebuffer.h"

namespace paint16 {

// Dithers width x height pixels (row by row) to palette indices, written row
// by row `stride` bytes apart from `out`. First Floyd-Steinberg error
// diffusion in linear light, each pixel taking the colour nearest in OKLab
// with its error bounded; then passes that change single pixels wherever
// that brings the picture as the eye sees it (blurred by a Gaussian of
// 1 px in linear light, compared in CIELAB) closer to the image, or where
// two neighbours trading colours does. A pixel that is a palette colour
// keeps it, and a grey takes only greys.
void dither_to_palette(const Rgb* pixels, int width, int height, std::uint8_t* out, std::size_t stride);

// The first stage alone: the Floyd-Steinberg diffusion.
void diffuse_to_palette(const Rgb* pixels, int width, int height, std::uint8_t* out, std::size_t stride);

}  // namespace paint16
