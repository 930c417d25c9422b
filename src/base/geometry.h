// Points and rectangles of the screen, and the bound test every module uses.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace paint16 {

struct Point {
  int x, y;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// An inclusive rectangle: both corners belong to it. It is empty when
// x1 > x2 or y1 > y2; every empty rectangle holds no pixel, whatever its corners.
struct Rect {
  int x1, y1, x2, y2;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;

  constexpr bool empty() const { return x1 > x2 || y1 > y2; }
  // Columns and rows, both corners counted; 0 for an empty rectangle.
  constexpr int width() const { return empty() ? 0 : x2 - x1 + 1; }
  constexpr int height() const { return empty() ? 0 : y2 - y1 + 1; }
  constexpr std::size_t area() const {
    return static_cast<std::size_t>(width()) * static_cast<std::size_t>(height());
  }
  constexpr bool contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
  constexpr bool contains(Point p) const { return contains(p.x, p.y); }
  // The pixels in both; empty when they do not meet.
  constexpr Rect intersected(const Rect& o) const {
    return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2)};
  }
  // The smallest rectangle that holds both; an empty one adds nothing.
  constexpr Rect united(const Rect& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    return {std::min(x1, o.x1), std::min(y1, o.y1), std::max(x2, o.x2), std::max(y2, o.y2)};
  }
};

inline constexpr Rect kEmptyRect{0, 0, -1, -1};

// The pixels of `from` outside `hole`, as four bands: the rows above the
// hole and below it, across all of `from`, then the parts of the hole's
// rows left and right of it. Any of them may be empty.
constexpr std::array<Rect, 4> subtracted(const Rect& from, const Rect& hole) {
  const Rect h = from.intersected(hole);
  if (h.empty()) return {from, kEmptyRect, kEmptyRect, kEmptyRect};
  return {Rect{from.x1, from.y1, from.x2, h.y1 - 1}, Rect{from.x1, h.y2 + 1, from.x2, from.y2},
          Rect{from.x1, h.y1, h.x1 - 1, h.y2}, Rect{h.x2 + 1, h.y1, from.x2, h.y2}};
}

// Whether x1 <= x <= x2 and y1 <= y <= y2; the corners are never ordered.
constexpr bool between(int x, int y, int x1, int y1, int x2, int y2) {
  return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}
constexpr bool between(int x, int y, const Rect& r) { return r.contains(x, y); }

}  // namespace paint16
