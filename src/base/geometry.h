// Points and rectangles of the screen, and the bound test every module uses.
#pragma once

namespace paint16 {

// An inclusive rectangle: both corners belong to it.
struct Rect {
  int x1, y1, x2, y2;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Whether x1 <= x <= x2 and y1 <= y <= y2; the corners are never ordered.
constexpr bool between(int x, int y, int x1, int y1, int x2, int y2) {
  return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}
constexpr bool between(int x, int y, const Rect& r) { return between(x, y, r.x1, r.y1, r.x2, r.y2); }

}  // namespace paint16
