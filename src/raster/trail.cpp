#include "raster/trail.h"

#include <new>

#include "base/session.h"
#include "platform/graphics.h"

namespace paint16 {
void record_pixel(int x, int y, int c) {
  // Room first: a pixel that cannot be recorded is not set either.
  try {
    session.trail.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0});
  } catch (const std::bad_alloc&) {
    return;
  }
  session.trail.back().pcol = static_cast<std::int16_t>(exchange_pixel(x, y, c));
}

void withdraw_trail() {
  // Newest first: a pixel written twice gets its oldest colour last.
  for (auto it = session.trail.rbegin(); it != session.trail.rend(); ++it) putpixel(it->xpos, it->ypos, it->pcol);
  session.trail.clear();
}

void commit_trail() { session.trail.clear(); }

void del_bres_line(int ch) {
  if (ch == 1) {
    withdraw_trail();
  } else {
    commit_trail();
  }
}

std::size_t trail_size() { return session.trail.size(); }

const std::vector<link>& trail_records() { return session.trail; }

}  // namespace paint16
