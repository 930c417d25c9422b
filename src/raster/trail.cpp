#include "raster/trail.h"

#include <new>

#include "platform/graphics.h"

namespace paint16 {
namespace {

// Used as a stack, newest last. Its capacity survives a withdraw, so a drag
// allocates only while its previews grow.
std::vector<link> head;

constexpr int kColourBits = 15;  // putpixel keeps these bits of a colour too

}  // namespace

void record_pixel(int x, int y, int c) {
  std::uint8_t& pixel = framebuffer()[static_cast<std::size_t>(y) * kScreenWidth + x];
  try {
    head.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                    static_cast<std::int16_t>(pixel)});
  } catch (const std::bad_alloc&) {
    return;
  }
  pixel = static_cast<std::uint8_t>(c & kColourBits);
  mark_changed();
}

int del_bres_line(int ch) {
  if (ch == 1 && !head.empty()) {
    Framebuffer& fb = framebuffer();
    // Newest first: a pixel written twice gets its oldest colour last.
    for (auto it = head.rbegin(); it != head.rend(); ++it)
      fb[static_cast<std::size_t>(it->ypos) * kScreenWidth + it->xpos] =
          static_cast<std::uint8_t>(it->pcol);
    mark_changed();
  }
  head.clear();
  return 1;
}

std::size_t trail_size() { return head.size(); }

const std::vector<link>& trail_records() { return head; }

}  // namespace paint16
