// Animated GIFs as the tests look at them: read back with giflib's decoder,
// each frame drawn over what the ones before it leave, as a browser or
// Pillow shows it: a transparent pixel shows what was there, and each
// frame's disposal says what stays once it has been shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paint16::test {

struct GifFrame {
  std::vector<std::uint8_t> screen;  // the whole 640x480 screen once the frame is drawn, row-major palette indices
  int left = 0, top = 0, width = 0, height = 0;  // the rectangle the frame holds
  int delay_cs = 0;                              // hundredths of a second
  int disposal = 0;                              // 0 unspecified, 1 left in place, 2 cleared, 3 the screen before it
  int transparent = -1;                          // its transparent index; -1 for none
};

struct GifAnimation {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  std::vector<std::uint8_t> palette;  // RGB of the global palette
  bool loops_forever = false;         // the NETSCAPE2.0 extension with a loop count of 0
  bool local_palettes = false;        // any frame has a palette of its own
  std::vector<GifFrame> frames;
};

// Decodes the GIF at `path`; ok false with the reason when giflib cannot.
GifAnimation read_gif(const std::string& path);

}  // namespace paint16::test
