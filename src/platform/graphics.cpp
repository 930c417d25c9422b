#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/device.h"
#include "platform/font.h"
#include "platform/span_fill.h"

namespace paint16 {

const std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

namespace {

constexpr int kColourMask = 15;
constexpr int kPatternSize = 8;
constexpr int kFullTurn = 360;

// Rows of each fill style, top first; the most significant bit is the left pixel.
constexpr std::uint8_t kFillPatterns[kFillStyleCount][kPatternSize] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // EMPTY_FILL
    {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},  // SOLID_FILL
    {0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00},  // LINE_FILL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // LTSLASH_FILL
    {0x07, 0x0e, 0x1c, 0x38, 0x70, 0xe0, 0xc1, 0x83},  // SLASH_FILL
    {0x07, 0x83, 0xc1, 0xe0, 0x70, 0x38, 0x1c, 0x0e},  // BKSLASH_FILL
    {0x5a, 0x2d, 0x96, 0x4b, 0xa5, 0xd2, 0x69, 0xb4},  // LTBKSLASH_FILL
    {0xff, 0x88, 0x88, 0x88, 0xff, 0x88, 0x88, 0x88},  // HATCH_FILL
    {0x18, 0x24, 0x42, 0x81, 0x81, 0x42, 0x24, 0x18},  // XHATCH_FILL
    {0xcc, 0x33, 0xcc, 0x33, 0xcc, 0x33, 0xcc, 0x33},  // INTERLEAVE_FILL
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // WIDE_DOT_FILL
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // CLOSE_DOT_FILL
};

// An account of changes with none in it: any rectangle widens it to
// itself, with no test of its own.
constexpr Rect kNothingChanged{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                               std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};

// Everything the graphics layer remembers between calls.
struct GraphicsState {
  Framebuffer pixels{};
  std::uint64_t generation = 0;
  Rect changed = kNothingChanged;
  Rect history_changed = kNothingChanged;    // the same, for the undo history
  Rect timelapse_changed = kNothingChanged;  // and for the timelapse's frames
  int colour = WHITE;
  int fill_style = SOLID_FILL;
  int fill_colour = WHITE;
  int x = 0;
  int y = 0;
};

GraphicsState state;

inline std::uint8_t& pixel_at(int x, int y) {
  return state.pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
}

inline std::uint8_t pattern_colour(int x, int y) {
  const std::uint8_t row = kFillPatterns[state.fill_style][y & (kPatternSize - 1)];
  const bool set = (row >> (kPatternSize - 1 - (x & (kPatternSize - 1)))) & 1;
  return set ? static_cast<std::uint8_t>(state.fill_colour) : std::uint8_t{BLACK};
}

// Widens an account of changes by r, which lies on the screen.
inline void grow(Rect& c, const Rect& r) {
  c.x1 = std::min(c.x1, r.x1);
  c.y1 = std::min(c.y1, r.y1);
  c.x2 = std::max(c.x2, r.x2);
  c.y2 = std::max(c.y2, r.y2);
}

// Counts a change to the pixels of x1..x2 by y1..y2 (any values, clamped
// to the screen), for the device's next present.
void note_changed(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  ++state.generation;
  x1 = std::max<std::int64_t>(x1, 0);
  y1 = std::max<std::int64_t>(y1, 0);
  x2 = std::min<std::int64_t>(x2, kScreenWidth - 1);
  y2 = std::min<std::int64_t>(y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  const Rect r{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2)};
  grow(state.changed, r);
  grow(state.history_changed, r);
  grow(state.timelapse_changed, r);
}

void note_changed(const Rect& r) { note_changed(r.x1, r.y1, r.x2, r.y2); }

// The same for one pixel on the screen: the rasterizers' common case.
inline void note_changed_pixel(int x, int y) {
  ++state.generation;
  grow(state.changed, {x, y, x, y});
  grow(state.history_changed, {x, y, x, y});
  grow(state.timelapse_changed, {x, y, x, y});
}

// Sets a pixel in the drawing colour; the caller notes the change.
inline void plot(int x, int y) {
  if (on_screen(x, y)) pixel_at(x, y) = static_cast<std::uint8_t>(state.colour);
}

// Fills row y from x1 to x2 (x1 <= x2, both included) with the fill pattern.
void fill_span(int x1, int x2, int y) {
  if (y < 0 || y >= kScreenHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  // The row of the pattern and the colour held apart from the state, which
  // the pixels written could alias.
  const std::uint8_t row = kFillPatterns[state.fill_style][y & (kPatternSize - 1)];
  const auto colour = static_cast<std::uint8_t>(state.fill_colour);
  for (int x = x1; x <= x2; ++x) {
    const bool set = (row >> (kPatternSize - 1 - (x & (kPatternSize - 1)))) & 1;
    pixel_at(x, y) = set ? colour : std::uint8_t{BLACK};
  }
}

}  // namespace

const Framebuffer& framebuffer() { return state.pixels; }
std::uint64_t frame_generation() { return state.generation; }

namespace {

bool take(Rect& changed, Rect* r) {
  if (changed.x1 > changed.x2) return false;
  *r = changed;
  changed = kNothingChanged;
  return true;
}

}  // namespace

bool take_changed_rect(Rect* r) { return take(state.changed, r); }
bool take_history_changed_rect(Rect* r) { return take(state.history_changed, r); }
bool take_timelapse_rect(Rect* r, bool keep) {
  if (keep) {
    if (state.timelapse_changed.x1 > state.timelapse_changed.x2) return false;
    *r = state.timelapse_changed;
    return true;
  }
  return take(state.timelapse_changed, r);
}

void initgraph(int* /*driver*/, int* /*mode*/, const char* /*path*/) {
  state.colour = WHITE;
  state.fill_style = SOLID_FILL;
  state.fill_colour = WHITE;
  cleardevice();
}

void closegraph() {
  if (has_device()) device().close();
}

void cleardevice() {
  state.pixels.fill(BLACK);
  state.x = 0;
  state.y = 0;
  note_changed(0, 0, kScreenWidth - 1, kScreenHeight - 1);
}

void clearviewport() { cleardevice(); }

void setcolor(int c) { state.colour = c & kColourMask; }
int getcolor() { return state.colour; }

void setfillstyle(int style, int c) {
  // An unknown style leaves the fill as it was rather than read past the table.
  if (style < 0 || style >= kFillStyleCount) return;
  state.fill_style = style;
  state.fill_colour = c & kColourMask;
}

void settextstyle(int /*font*/, int /*direction*/, int /*size*/) {}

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

void bar(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  top = std::max(top, 0);
  bottom = std::min(bottom, kScreenHeight - 1);
  for (int y = top; y <= bottom; ++y) fill_span(left, right, y);
  note_changed(left, top, right, bottom);
}

int fill_colour_at(int x, int y) { return pattern_colour(x, y); }

// ---------------------------------------------------------------------------
// Curves. Each curve is rasterized once into the points of its lower-right
// quadrant (dx >= 0, dy >= 0 from the centre); the outline mirrors them into
// the four quadrants, and a filled shape takes its row extents from them, so
// fill and outline always meet without a gap.

namespace {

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

// ---------------------------------------------------------------------------
// Flood fill. The region is decided first, on a mask, and painted after: the
// pixels the pattern sets can then neither stop the fill nor let it leak.

void floodfill(int x, int y, int border) {
  border &= kColourMask;
  if (!on_screen(x, y) || pixel_at(x, y) == border) return;

  std::vector<std::uint8_t> inside(state.pixels.size(), 0);
  auto index = [](int px, int py) { return static_cast<std::size_t>(py) * kScreenWidth + static_cast<std::size_t>(px); };
  int top = y;
  int bottom = y;
  fill_spans(
      x, y, [&](int px, int py) { return !inside[index(px, py)] && pixel_at(px, py) != border; },
      [&](int py, int l, int r) {
        std::fill(inside.begin() + static_cast<std::ptrdiff_t>(index(l, py)),
                  inside.begin() + static_cast<std::ptrdiff_t>(index(r, py)) + 1, 1);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
      });
  for (int py = top; py <= bottom; ++py) {
    for (int px = 0; px < kScreenWidth; ++px) {
      if (inside[index(px, py)]) pixel_at(px, py) = pattern_colour(px, py);
    }
  }
  note_changed(0, top, kScreenWidth - 1, bottom);
}

// ---------------------------------------------------------------------------
// Text.

void outtextxy(int x, int y, std::string_view s) {
  note_changed(x, y, std::int64_t{x} + std::int64_t{kGlyphSize} * static_cast<std::int64_t>(s.size()) - 1,
               std::int64_t{y} + kGlyphSize - 1);
  for (const char ch : s) {
    if (x >= kScreenWidth) break;  // the rest lies beyond the right edge
    const std::uint8_t* rows = kFont8x8[static_cast<unsigned char>(ch)];
    for (int row = 0; row < kGlyphSize; ++row) {
      for (int col = 0; col < kGlyphSize; ++col) {
        if ((rows[row] >> (kGlyphSize - 1 - col)) & 1) plot(x + col, y + row);
      }
    }
    x += kGlyphSize;
  }
}

void moveto(int x, int y) {
  state.x = x;
  state.y = y;
}

void outtext(std::string_view s) {
  outtextxy(state.x, state.y, s);
  state.x += static_cast<int>(s.size()) * kGlyphSize;
}

int getx() { return state.x; }
int gety() { return state.y; }

// ---------------------------------------------------------------------------
// Blocks of pixels, for the region tools, the transforms and the files.

namespace {

// r cut to the screen; empty (x1 > x2 or y1 > y2) when it misses it.
Rect on_screen_part(const Rect& r) {
  return {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, kScreenWidth - 1), std::min(r.y2, kScreenHeight - 1)};
}

bool is_empty(const Rect& r) { return r.x1 > r.x2 || r.y1 > r.y2; }

}  // namespace

void fill_solid(const Rect& r, int c) {
  const Rect s = on_screen_part(r);
  if (is_empty(s)) return;
  const auto colour = static_cast<std::uint8_t>(c & kColourMask);
  for (int y = s.y1; y <= s.y2; ++y) std::fill_n(&pixel_at(s.x1, y), s.x2 - s.x1 + 1, colour);
  note_changed(s);
}

void read_columns(const Rect& r, std::uint8_t* out) {
  if (is_empty(r)) return;
  const Rect s = on_screen_part(r);
  if (s != r) {
    // Part of it lies off the screen, where every pixel reads as 0.
    for (int x = r.x1; x <= r.x2; ++x)
      for (int y = r.y1; y <= r.y2; ++y) *out++ = static_cast<std::uint8_t>(getpixel(x, y));
    return;
  }
  for (int x = r.x1; x <= r.x2; ++x) {
    const std::uint8_t* from = &pixel_at(x, r.y1);
    for (int y = r.y1; y <= r.y2; ++y, from += kScreenWidth) *out++ = *from;
  }
}

void write_columns(const Rect& r, const std::uint8_t* in, std::size_t column_stride) {
  const Rect s = on_screen_part(r);
  if (is_empty(s)) return;
  const std::size_t skip_top = static_cast<std::size_t>(s.y1 - r.y1);
  in += static_cast<std::size_t>(s.x1 - r.x1) * column_stride;
  for (int x = s.x1; x <= s.x2; ++x, in += column_stride) {
    const std::uint8_t* from = in + skip_top;
    std::uint8_t* to = &pixel_at(x, s.y1);
    for (int y = s.y1; y <= s.y2; ++y, to += kScreenWidth) *to = static_cast<std::uint8_t>(*from++ & kColourMask);
  }
  note_changed(s);
}

void read_block(const Rect& r, std::uint8_t* out) {
  if (is_empty(r)) return;
  const auto width = static_cast<std::size_t>(r.x2 - r.x1 + 1);
  for (int y = r.y1; y <= r.y2; ++y, out += width) {
    if (y < 0 || y >= kScreenHeight || r.x1 < 0 || r.x2 >= kScreenWidth) {
      for (int x = r.x1; x <= r.x2; ++x) out[x - r.x1] = static_cast<std::uint8_t>(getpixel(x, y));
    } else {
      std::copy_n(&pixel_at(r.x1, y), width, out);
    }
  }
}

void write_block(const Rect& r, const std::uint8_t* in) {
  const Rect s = on_screen_part(r);
  if (is_empty(s)) return;
  const auto width = static_cast<std::size_t>(r.x2 - r.x1 + 1);
  in += static_cast<std::size_t>(s.y1 - r.y1) * width + static_cast<std::size_t>(s.x1 - r.x1);
  for (int y = s.y1; y <= s.y2; ++y, in += width) {
    std::uint8_t* to = &pixel_at(s.x1, y);
    for (int k = 0; k <= s.x2 - s.x1; ++k) to[k] = static_cast<std::uint8_t>(in[k] & kColourMask);
  }
  note_changed(s);
}

}  // namespace paint16
