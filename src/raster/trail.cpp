#include "raster/trail.h"

#include <new>

#include "platform/graphics.h"

namespace paint16 {
namespace {

// Used as a stack, newest last. Its capacity survives a withdraw, so a drag
// allocates only while its previews grow.
std::vector<link> head;

}  // namespace

void record_pixel(int x, int y, int c) {
  try {
    head.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                    static_cast<std::int16_t>(getpixel(x, y))});
  } catch (const std::bad_alloc&) {
    return;
  }
  putpixel(x, y, c);
}

int del_bres_line(int ch) {
  if (ch == 1) {
    // Newest first: a pixel written twice gets its oldest colour last.
    for (auto it = head.rbegin(); it != head.rend(); ++it) putpixel(it->xpos, it->ypos, it->pcol);
  }
  head.clear();
  return 1;
}

std::size_t trail_size() { return head.size(); }

const std::vector<link>& trail_records() { return head; }

}  // namespace paint16
