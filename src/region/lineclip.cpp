#include "region/lineclip.h"

#include <utility>

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/drag.h"
#include "raster/trail.h"

namespace paint16 {

namespace {

constexpr int kLeftAlone = 1;
constexpr int kRightAlone = 2;

MouseSample wait_for_left_or_right() {
  MouseSample s;
  do s = mouse_read();
  while (s.buttons != kLeftAlone && s.buttons != kRightAlone);
  return s;
}

void wait_for_release() {
  while (mouse_read().buttons == kLeftAlone) {
  }
}

bool inside_window(const Rect& window, int x, int y) { return between(x, y, window); }

}  // namespace

void lineclip(int x1, int y1, int colour) {
  const Rect w = drag_frame(x1, y1, colour, PollColour::kEveryPoll, DragEnd::kKeep, kTargetBounds);
  // Unlike the other drags, the cursor comes back while the outline is still
  // on the trail: the lines are entered, and the outline withdrawn, with it.
  showcursor();

  MouseSample s = wait_for_left_or_right();
  while (s.buttons != kRightAlone) {
    const int x3 = s.x;
    const int y3 = s.y;
    wait_for_release();
    // A first point off the target bounds is dropped; the next click is a
    // first point again. While the second point is awaited, right is ignored.
    if (between(x3, y3, kTargetBounds)) {
      const MouseSample second = mouse_wait_left();
      wait_for_release();
      setcolor(colour);
      if (between(second.x, second.y, kTargetBounds)) clip_line(w, x3, y3, second.x, second.y, colour);
    }
    s = wait_for_left_or_right();
  }
  withdraw_trail();
}

void clip_line(const Rect& window, int x1, int y1, int x2, int y2, int colour) {
  const ClippedLine c = clip_segment(window, x1, y1, x2, y2);
  setcolor(c.visible ? colour : WHITE);
  line(c.x1, c.y1, c.x2, c.y2);
}

namespace {

struct EndPoints {
  int x1, y1, x2, y2;
  bool operator==(const EndPoints&) const = default;
};

// Far more passes than any line that ends needs; a guard only.
constexpr long kMaxPasses = 1L << 16;

}  // namespace

ClippedLine clip_segment(const Rect& window, int x1, int y1, int x2, int y2) {
  const EndPoints given{x1, y1, x2, y2};
  const bool vertical = x1 == x2;
  const float m = vertical ? 0.0f : static_cast<float>(y2 - y1) / static_cast<float>(x2 - x1);
  RegionCode code1{};
  RegionCode code2{};

  // Each moved end point is truncated onto the integers, so near a corner it
  // can land just beyond the neighbouring edge, and the next move puts it
  // back beyond the first: the moves may repeat for ever, or drift away
  // before they do. A repeated state proves the loop endless (the passes
  // are a function of the end points alone). The end points it swings
  // between need not lie on the line at all, so such a line counts as
  // missing the window and is drawn white as the user gave it.
  EndPoints saved{};  // Brent's cycle test: a state saved at growing intervals
  long interval = 1;
  long since_saved = 0;

  for (long pass = 0;; ++pass) {
    encode(window, x1, y1, code1);
    encode(window, x2, y2, code2);
    if (accept(code1, code2)) return {true, x1, y1, x2, y2};
    if (reject(code1, code2)) return {false, x1, y1, x2, y2};
    swap_if_needed(window, x1, y1, x2, y2, code1, code2);

    int edge = 0;
    while (code1[edge] == 0) ++edge;
    const EndPoints now{x1, y1, x2, y2};
    if ((pass > 0 && now == saved) || pass == kMaxPasses) return {false, given.x1, given.y1, given.x2, given.y2};
    if (++since_saved == interval) {
      saved = now;
      interval *= 2;
      since_saved = 0;
    }

    // Sums in double precision, truncated toward zero.
    const double slope = m;
    switch (edge) {
      case 0:
        y1 = static_cast<int>(y1 + (window.x1 - x1) * slope);
        x1 = window.x1;
        break;
      case 1:
        y1 = static_cast<int>(y1 + (window.x2 - x1) * slope);
        x1 = window.x2;
        break;
      case 2:
        if (!vertical) x1 = static_cast<int>(x1 + (window.y1 - y1) / slope);
        y1 = window.y1;
        break;
      default:
        if (!vertical) x1 = static_cast<int>(x1 + (window.y2 - y1) / slope);
        y1 = window.y2;
        break;
    }
  }
}

void encode(const Rect& window, int x, int y, RegionCode& c) {
  c[0] = x < window.x1 ? 1 : 0;
  c[1] = x > window.x2 ? 1 : 0;
  c[2] = y < window.y1 ? 1 : 0;
  c[3] = y > window.y2 ? 1 : 0;
}

bool accept(const RegionCode& c1, const RegionCode& c2) {
  for (int i = 0; i < 4; ++i) {
    if (c1[i] != 0 || c2[i] != 0) return false;
  }
  return true;
}

bool reject(const RegionCode& c1, const RegionCode& c2) {
  for (int i = 0; i < 4; ++i) {
    if (c1[i] != 0 && c2[i] != 0) return true;
  }
  return false;
}

void swap_if_needed(const Rect& window, int& x1, int& y1, int& x2, int& y2, RegionCode& c1, RegionCode& c2) {
  if (!inside_window(window, x1, y1)) return;
  std::swap(x1, x2);
  std::swap(y1, y2);
  std::swap(c1, c2);
}

}  // namespace paint16
