#include "platform/text.h"

#include <cstdint>

#include "graphics_state.h"
#include "platform/font.h"

namespace paint16 {

using namespace graphics_internal;

void settextstyle(int /*font*/, int /*direction*/, int /*size*/) {}

void outtextxy(int x, int y, std::string_view s) {
  // Two characters at x = 10 cover columns 10 to 25.
  note_changed(x, y, std::int64_t{x} + std::int64_t{kGlyphSize} * static_cast<std::int64_t>(s.size()) - 1,
               std::int64_t{y} + kGlyphSize - 1);
  for (const char ch : s) {
    if (x >= kScreenWidth) break;  // the rest lies beyond the right edge
    // Without the cast, a signed char above 127 would give a negative index.
    const std::uint8_t* rows = kFont8x8[static_cast<unsigned char>(ch)];
    for (int row = 0; row < kGlyphSize; ++row) {
      for (int col = 0; col < kGlyphSize; ++col) {
        // The high bit is the leftmost column: col 0 shifts by 7.
        if ((rows[row] >> (kGlyphSize - 1 - col)) & 1) plot(x + col, y + row);
      }
    }
    x += kGlyphSize;
  }
}

void moveto(int x, int y) {
  session.graphics.x = x;
  session.graphics.y = y;
}

void outtext(std::string_view s) {
  outtextxy(session.graphics.x, session.graphics.y, s);
  session.graphics.x += static_cast<int>(s.size()) * kGlyphSize;
}

int getx() { return session.graphics.x; }
int gety() { return session.graphics.y; }

}  // namespace paint16
