#include "platform/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "graphics_state.h"

namespace paint16 {

using namespace graphics_internal;

// Pixels and lines.

void putpixel(int x, int y, int c) {
  if (!on_screen(x, y)) return;
  pixel_at(x, y) = static_cast<std::uint8_t>(c & kColourMask);
  note_changed_pixel(x, y);
}

int exchange_pixel(int x, int y, int c) {
  if (!on_screen(x, y)) return 0;
  const int old = pixel_at(x, y);
  pixel_at(x, y) = static_cast<std::uint8_t>(c & kColourMask);
  note_changed_pixel(x, y);
  return old;
}

int getpixel(int x, int y) { return on_screen(x, y) ? pixel_at(x, y) : 0; }

void line(int x1, int y1, int x2, int y2) {
  if (std::max(x1, x2) < 0 || std::min(x1, x2) >= kScreenWidth || std::max(y1, y2) < 0 ||
      std::min(y1, y2) >= kScreenHeight) {
    return;
  }
  // 64-bit error terms: the end points may lie far off the screen.
  const std::int64_t dx = std::abs(static_cast<std::int64_t>(x2) - x1);
  const std::int64_t dy = -std::abs(static_cast<std::int64_t>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  std::int64_t err = dx + dy;
  int x = x1;
  int y = y1;
  for (;;) {
    plot(x, y);
    if (x == x2 && y == y2) break;
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  note_changed(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void rectangle(int left, int top, int right, int bottom) {
  line(left, top, right, top);
  line(right, top, right, bottom);
  line(right, bottom, left, bottom);
  line(left, bottom, left, top);
}

// Curves. Each curve is rasterized once into the points of its lower-right
// quadrant (dx >= 0, dy >= 0 from the centre); the outline mirrors them into
// the four quadrants, and a filled shape takes its row extents from them, so
// fill and outline always meet without a gap.

namespace {

constexpr int kFullTurn = 360;

struct Offset {
  int dx, dy;
};

// Midpoint circle: the quadrant is built from one octant and its mirror, so
// the curve is symmetric about the diagonals too.
std::vector<Offset> circle_quadrant(int r) {
  std::vector<Offset> pts;
  int x = 0;
  int y = r;
  std::int64_t d = 1 - static_cast<std::int64_t>(r);
  while (x <= y) {
    pts.push_back({x, y});
    pts.push_back({y, x});
    ++x;
    if (d < 0) {
      d += 2 * static_cast<std::int64_t>(x) + 1;
    } else {
      --y;
      d += 2 * (static_cast<std::int64_t>(x) - y) + 1;
    }
  }
  return pts;
}

// Midpoint ellipse with the decision terms scaled by 4 to stay integral.
std::vector<Offset> ellipse_quadrant(int rx, int ry) {
  std::vector<Offset> pts;
  if (rx == 0 || ry == 0) {  // a flat ellipse is a segment along its other axis
    for (int x = 0; x <= rx; ++x) pts.push_back({x, 0});
    for (int y = 0; y <= ry; ++y) pts.push_back({0, y});
    return pts;
  }
  const std::int64_t a2 = static_cast<std::int64_t>(rx) * rx;
  const std::int64_t b2 = static_cast<std::int64_t>(ry) * ry;
  std::int64_t x = 0;
  std::int64_t y = ry;
  std::int64_t sx = 0;           // 2 * b2 * x
  std::int64_t sy = 2 * a2 * y;  // 2 * a2 * y
  std::int64_t d = 4 * b2 - 4 * a2 * ry + a2;
  while (sx < sy) {
    pts.push_back({static_cast<int>(x), static_cast<int>(y)});
    ++x;
    sx += 2 * b2;
    if (d < 0) {
      d += 4 * (sx + b2);
    } else {
      --y;
      sy -= 2 * a2;
      d += 4 * (sx - sy + b2);
    }
  }
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    pts.push_back({static_cast<int>(x), static_cast<int>(y)});
    --y;
    sy -= 2 * a2;
    if (d > 0) {
      d += 4 * (a2 - sy);
    } else {
      ++x;
      sx += 2 * b2;
      d += 4 * (sx - sy + a2);
    }
  }
  return pts;
}

// The angles from start to end degrees, counter-clockwise.
class AngleRange {
 public:
  AngleRange(int start, int end) {
    full_ = static_cast<std::int64_t>(end) - start >= kFullTurn;
    start_ = normalise(start);
    end_ = normalise(end);
  }
  bool full() const { return full_; }
  int start() const { return start_; }
  int end() const { return end_; }
  // Whether the direction from the centre to offset (dx, dy) lies in the range.
  bool contains(int dx, int dy) const {
    if (full_ || (dx == 0 && dy == 0)) return true;
    constexpr double kEpsilon = 1e-9;
    double a = std::atan2(-static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / std::numbers::pi;
    if (a < 0) a += kFullTurn;
    if (start_ <= end_) return a >= start_ - kEpsilon && a <= end_ + kEpsilon;
    return a >= start_ - kEpsilon || a <= end_ + kEpsilon;
  }

 private:
  static int normalise(int degrees) { return ((degrees % kFullTurn) + kFullTurn) % kFullTurn; }
  bool full_ = false;
  int start_ = 0;
  int end_ = 0;
};

// Whether a curve of these radii around (x, y) cannot touch the screen.
bool misses_screen(int x, int y, int rx, int ry) {
  return static_cast<std::int64_t>(x) + rx < 0 || static_cast<std::int64_t>(x) - rx >= kScreenWidth ||
         static_cast<std::int64_t>(y) + ry < 0 || static_cast<std::int64_t>(y) - ry >= kScreenHeight;
}

// Plots the mirrored quadrant points around (x, y) that lie in the range.
void draw_outline(int x, int y, const std::vector<Offset>& quadrant, const AngleRange& range) {
  for (const Offset p : quadrant) {
    const Offset mirrored[4] = {{p.dx, p.dy}, {-p.dx, p.dy}, {p.dx, -p.dy}, {-p.dx, -p.dy}};
    for (const Offset m : mirrored) {
      if (range.contains(m.dx, m.dy)) plot(x + m.dx, y + m.dy);
    }
  }
}

// Fills, in the fill pattern, the pixels on or inside the curve around (x, y)
// whose direction lies in the range.
void fill_inside(int x, int y, int ry, const std::vector<Offset>& quadrant, const AngleRange& range) {
  std::vector<int> half_width(static_cast<std::size_t>(ry) + 1, 0);
  for (const Offset p : quadrant) {
    int& w = half_width[static_cast<std::size_t>(p.dy)];
    w = std::max(w, p.dx);
  }
  for (int dy = -ry; dy <= ry; ++dy) {
    const int w = half_width[static_cast<std::size_t>(std::abs(dy))];
    if (range.full()) {
      fill_span(x - w, x + w, y + dy);
      continue;
    }
    for (int dx = -w; dx <= w; ++dx) {
      if (on_screen(x + dx, y + dy) && range.contains(dx, dy)) {
        pixel_at(x + dx, y + dy) = pattern_colour(x + dx, y + dy);
      }
    }
  }
}

// The point of the curve at the given angle, rounded to the nearest pixel.
Offset point_at(int rx, int ry, int degrees) {
  const double t = degrees * std::numbers::pi / 180.0;
  return {static_cast<int>(std::lround(rx * std::cos(t))), static_cast<int>(std::lround(-ry * std::sin(t)))};
}

void draw_curve(int x, int y, int start, int end, int rx, int ry, bool filled) {
  if (rx < 0 || ry < 0 || misses_screen(x, y, rx, ry)) return;
  const std::vector<Offset> quadrant = rx == ry ? circle_quadrant(rx) : ellipse_quadrant(rx, ry);
  const AngleRange range(start, end);
  if (filled) fill_inside(x, y, ry, quadrant, range);
  draw_outline(x, y, quadrant, range);
  note_changed(std::int64_t{x} - rx, std::int64_t{y} - ry, std::int64_t{x} + rx, std::int64_t{y} + ry);
  if (filled && !range.full()) {
    const Offset a = point_at(rx, ry, range.start());
    const Offset b = point_at(rx, ry, range.end());
    line(x, y, x + a.dx, y + a.dy);
    line(x, y, x + b.dx, y + b.dy);
  }
}

}  // namespace

void circle(int x, int y, int r) { draw_curve(x, y, 0, kFullTurn, r, r, false); }
void arc(int x, int y, int start, int end, int r) { draw_curve(x, y, start, end, r, r, false); }
void ellipse(int x, int y, int start, int end, int rx, int ry) { draw_curve(x, y, start, end, rx, ry, false); }
void pieslice(int x, int y, int start, int end, int r) { draw_curve(x, y, start, end, r, r, true); }
void sector(int x, int y, int start, int end, int rx, int ry) { draw_curve(x, y, start, end, rx, ry, true); }

}  // namespace paint16
