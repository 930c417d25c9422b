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
  // Room first: a pixel that cannot be recorded is not set either.
  try {
    head.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0});
  } catch (const std::bad_alloc&) {
    return;
  }
  head.back().pcol = static_cast<std::int16_t>(exchange_pixel(x, y, c));
}

void withdraw_trail() {
  // Newest first: a pixel written twice gets its oldest colour last.
  for (auto it = head.rbegin(); it != head.rend(); ++it) putpixel(it->xpos, it->ypos, it->pcol);
  head.clear();
}

void commit_trail() { head.clear(); }

void del_bres_line(int ch) {
  if (ch == 1) {
    withdraw_trail();
  } else {
    commit_trail();
  }
}

std::size_t trail_size() { return head.size(); }

const std::vector<link>& trail_records() { return head; }

}  // namespace paint16
