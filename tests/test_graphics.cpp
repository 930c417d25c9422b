#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/font.h"
#include "platform/graphics.h"

namespace paint16 {
namespace {

using Pixel = std::pair<int, int>;

// The documented pattern table, written out independently of the library's own.
constexpr std::uint8_t kExpectedPatterns[kFillStyleCount][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
    {0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x07, 0x0e, 0x1c, 0x38, 0x70, 0xe0, 0xc1, 0x83}, {0x07, 0x83, 0xc1, 0xe0, 0x70, 0x38, 0x1c, 0x0e},
    {0x5a, 0x2d, 0x96, 0x4b, 0xa5, 0xd2, 0x69, 0xb4}, {0xff, 0x88, 0x88, 0x88, 0xff, 0x88, 0x88, 0x88},
    {0x18, 0x24, 0x42, 0x81, 0x81, 0x42, 0x24, 0x18}, {0xcc, 0x33, 0xcc, 0x33, 0xcc, 0x33, 0xcc, 0x33},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
};

int expected_fill(int style, int colour, int x, int y) {
  return (kExpectedPatterns[style][y % 8] >> (7 - x % 8)) & 1 ? colour : BLACK;
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { initgraph(nullptr, nullptr, ""); }

  static void paint_background(int c) {
    setfillstyle(SOLID_FILL, c);
    bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  }
  // The pixels that differ from colour c.
  static std::set<Pixel> pixels_not(int c) {
    std::set<Pixel> out;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (getpixel(x, y) != c) out.insert({x, y});
    return out;
  }
};

TEST_F(GraphicsTest, InitgraphStartsBlackWithWhiteDrawingAndSolidWhiteFill) {
  paint_background(RED);
  setcolor(GREEN);
  moveto(30, 40);
  initgraph(nullptr, nullptr, "D:\\gfxkit3");
  EXPECT_TRUE(pixels_not(BLACK).empty());
  EXPECT_EQ(getcolor(), WHITE);
  EXPECT_EQ(getx(), 0);
  EXPECT_EQ(gety(), 0);
  bar(5, 6, 8, 9);
  EXPECT_EQ(pixels_not(BLACK).size(), 16u);
  EXPECT_EQ(getpixel(5, 6), WHITE);
}

TEST_F(GraphicsTest, BarFollowsEveryPatternAlignedToTheScreen) {
  constexpr int kLeft = 3, kTop = 5, kRight = 27, kBottom = 22;  // odd offset, not a multiple of 8
  for (int style = 0; style < kFillStyleCount; ++style) {
    SCOPED_TRACE(style);
    paint_background(LIGHTBLUE);
    setfillstyle(style, MAGENTA);
    bar(kLeft, kTop, kRight, kBottom);
    for (int y = kTop - 1; y <= kBottom + 1; ++y) {
      for (int x = kLeft - 1; x <= kRight + 1; ++x) {
        const bool inside = x >= kLeft && x <= kRight && y >= kTop && y <= kBottom;
        const int want = inside ? expected_fill(style, MAGENTA, x, y) : LIGHTBLUE;
        ASSERT_EQ(getpixel(x, y), want) << "at " << x << "," << y;
        ASSERT_EQ(fill_colour_at(x, y), expected_fill(style, MAGENTA, x, y));
      }
    }
  }
}

TEST_F(GraphicsTest, BarFillsTheSameRectangleWhateverTheCornerOrder) {
  const int corners[][4] = {{10, 20, 30, 25}, {30, 25, 10, 20}, {30, 20, 10, 25}, {10, 25, 30, 20}};
  for (const auto& c : corners) {
    initgraph(nullptr, nullptr, "");
    setfillstyle(SOLID_FILL, YELLOW);
    bar(c[0], c[1], c[2], c[3]);
    const std::set<Pixel> set = pixels_not(BLACK);
    EXPECT_EQ(set.size(), 21u * 6u);
    EXPECT_TRUE(set.contains({10, 20}) && set.contains({30, 25}));
  }
}

TEST_F(GraphicsTest, ColoursAreTakenModulo16) {
  setfillstyle(SOLID_FILL, 16 + RED);
  bar(0, 0, 0, 0);
  putpixel(1, 0, 32 + GREEN);
  setcolor(16 + CYAN);
  EXPECT_EQ(getcolor(), CYAN);
  EXPECT_EQ(getpixel(0, 0), RED);
  EXPECT_EQ(getpixel(1, 0), GREEN);
}

TEST_F(GraphicsTest, DrawingOffTheScreenChangesNothing) {
  paint_background(BROWN);
  const Framebuffer before = framebuffer();
  for (const Pixel& p : {Pixel{-1, 0}, Pixel{640, 0}, Pixel{0, -1}, Pixel{0, 480}, Pixel{-100000, 100000}}) {
    putpixel(p.first, p.second, WHITE);
    EXPECT_EQ(getpixel(p.first, p.second), 0);
  }
  line(-50, -10, 700, -10);
  circle(320, -100, 50);
  setfillstyle(SOLID_FILL, WHITE);
  bar(641, 0, 700, 479);
  outtextxy(-20, 100, "ab");
  floodfill(-1, 5, RED);
  EXPECT_EQ(framebuffer(), before);

  // A shape that straddles the edge keeps its visible part.
  bar(630, 470, 700, 700);
  EXPECT_EQ(pixels_not(BROWN).size(), 10u * 10u);
}

TEST_F(GraphicsTest, EveryChangeBumpsTheGeneration) {
  auto bumps = [](auto draw) {
    const std::uint64_t before = frame_generation();
    draw();
    return frame_generation() != before;
  };
  EXPECT_TRUE(bumps([] { putpixel(1, 1, RED); }));
  EXPECT_TRUE(bumps([] { line(0, 0, 5, 5); }));
  EXPECT_TRUE(bumps([] { bar(0, 0, 5, 5); }));
  EXPECT_TRUE(bumps([] { circle(50, 50, 5); }));
  EXPECT_TRUE(bumps([] { floodfill(100, 100, RED); }));
  EXPECT_TRUE(bumps([] { outtextxy(0, 0, "A"); }));
  EXPECT_TRUE(bumps([] { cleardevice(); }));
}

TEST_F(GraphicsTest, LinesIncludeBothEndsAndStayConnected) {
  const int lines[][4] = {{5, 5, 5, 5}, {10, 10, 40, 10}, {40, 30, 10, 30}, {20, 50, 20, 20},
                          {100, 100, 130, 110}, {130, 160, 100, 100}, {200, 10, 190, 60}, {300, 300, 250, 280}};
  for (const auto& l : lines) {
    initgraph(nullptr, nullptr, "");
    line(l[0], l[1], l[2], l[3]);
    const std::set<Pixel> set = pixels_not(BLACK);
    EXPECT_TRUE(set.contains({l[0], l[1]}) && set.contains({l[2], l[3]}));
    EXPECT_EQ(set.size(), static_cast<std::size_t>(std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1])) + 1));
  }
  initgraph(nullptr, nullptr, "");
  setcolor(RED);
  rectangle(60, 50, 10, 20);
  EXPECT_EQ(pixels_not(BLACK).size(), 2u * 51u + 2u * 29u);
  EXPECT_EQ(getpixel(10, 20), RED);
  EXPECT_EQ(getpixel(60, 35), RED);
  EXPECT_EQ(getpixel(30, 35), BLACK);
}

// Where the error term lands exactly on a threshold the line steps on both
// axes at once. Segments from their first end point; mirroring a segment
// about that point mirrors its pixels.
TEST_F(GraphicsTest, LinesBreakTiesTheSameWayInEveryOctant) {
  const struct {
    int dx, dy;
    std::vector<Pixel> offsets;
  } cases[] = {
      {4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
      {1, 2, {{0, 0}, {1, 1}, {1, 2}}},
  };
  const int x = 300, y = 200;
  for (const auto& c : cases) {
    for (const int sx : {1, -1}) {
      for (const int sy : {1, -1}) {
        initgraph(nullptr, nullptr, "");
        line(x, y, x + sx * c.dx, y + sy * c.dy);
        std::set<Pixel> expected;
        for (const auto& [dx, dy] : c.offsets) expected.insert({x + sx * dx, y + sy * dy});
        EXPECT_EQ(pixels_not(BLACK), expected) << sx * c.dx << "," << sy * c.dy;
      }
    }
  }
}

// A closed border with a wall inside: the fill must find its way around the
// wall and must not reach the pocket the wall shuts off.
void draw_maze(int border) {
  setcolor(border);
  rectangle(100, 100, 200, 180);
  line(150, 100, 150, 170);  // wall with a gap at the bottom
  rectangle(170, 120, 190, 140);  // closed pocket
}

TEST_F(GraphicsTest, FloodFillPaintsTheWholeRegionInThePattern) {
  struct Case {
    int style, fill, background, border;
  };
  const Case cases[] = {
      {HATCH_FILL, LIGHTGREEN, LIGHTGRAY, RED},      // plain case
      {XHATCH_FILL, RED, LIGHTGRAY, RED},            // set bits take the border colour
      {LTSLASH_FILL, LIGHTGRAY, LIGHTGRAY, RED},     // set bits take the old colour
      {INTERLEAVE_FILL, YELLOW, BLACK, RED},         // clear bits take the old colour
      {CLOSE_DOT_FILL, WHITE, LIGHTGRAY, BLACK},     // clear bits take the border colour
      {SOLID_FILL, LIGHTGRAY, LIGHTGRAY, RED},       // nothing changes colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    paint_background(c.background);
    draw_maze(c.border);
    putpixel(120, 150, BLUE);  // a stray pixel of another colour is part of the region
    const Framebuffer before = framebuffer();
    setfillstyle(c.style, c.fill);
    floodfill(110, 110, c.border);
    for (int y = 95; y <= 185; ++y) {
      for (int x = 95; x <= 205; ++x) {
        const bool interior = x > 100 && x < 200 && y > 100 && y < 180;
        const bool wall = x == 150 && y <= 170;
        const bool pocket = x >= 170 && x <= 190 && y >= 120 && y <= 140;
        const bool region = interior && !wall && !pocket;
        const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
        const int want = region ? expected_fill(c.style, c.fill, x, y) : before[i];
        ASSERT_EQ(getpixel(x, y), want) << "at " << x << "," << y;
      }
    }
  }
}

TEST_F(GraphicsTest, FloodFillReachesTheScreenEdgesAndEnds) {
  setcolor(RED);
  line(0, 200, 639, 200);
  setfillstyle(WIDE_DOT_FILL, GREEN);
  floodfill(320, 479, RED);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; x += 7) {
      const int want = y < 200 ? BLACK : y == 200 ? RED : expected_fill(WIDE_DOT_FILL, GREEN, x, y);
      ASSERT_EQ(getpixel(x, y), want) << "at " << x << "," << y;
    }
  }
  setfillstyle(SOLID_FILL, CYAN);
  floodfill(0, 0, WHITE);
  EXPECT_EQ(pixels_not(CYAN).size(), 0u);
}

TEST_F(GraphicsTest, FloodFillFromTheBorderColourOrOffTheScreenDoesNothing) {
  draw_maze(RED);
  const Framebuffer before = framebuffer();
  floodfill(100, 100, RED);
  floodfill(640, 100, RED);
  floodfill(100, -1, RED);
  EXPECT_EQ(framebuffer(), before);
}

TEST_F(GraphicsTest, TextSetsOnlyGlyphPixelsFromTheTopLeftOfItsCell) {
  paint_background(BLUE);
  setcolor(YELLOW);
  outtextxy(101, 203, "Ag");
  const std::uint8_t* glyphs[] = {kFont8x8['A'], kFont8x8['g']};
  for (int cell = 0; cell < 2; ++cell) {
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const bool set = (glyphs[cell][row] >> (7 - col)) & 1;
        ASSERT_EQ(getpixel(101 + 8 * cell + col, 203 + row), set ? YELLOW : BLUE);
      }
    }
  }
  // Nothing outside the two cells.
  for (const Pixel& p : pixels_not(BLUE)) {
    EXPECT_TRUE(p.first >= 101 && p.first < 117 && p.second >= 203 && p.second < 211);
  }
  EXPECT_EQ(getx(), 0);  // outtextxy leaves the position alone
}

TEST_F(GraphicsTest, FontHasTheConsoleGlyphs) {
  auto blank = [](int code) { return std::ranges::all_of(kFont8x8[code], [](std::uint8_t r) { return r == 0; }); };
  EXPECT_TRUE(blank(' '));
  EXPECT_TRUE(blank(0));
  for (const int code : {int{'A'}, int{'z'}, int{'0'}, int{'~'}, 0xE9, 0xFF}) EXPECT_FALSE(blank(code)) << code;
  EXPECT_FALSE(std::ranges::equal(kFont8x8['e'], kFont8x8[0xE9]));  // é is its own glyph
  EXPECT_FALSE(std::ranges::equal(kFont8x8['O'], kFont8x8['0']));
  // Codes without a Latin-1 character draw their old PC glyph where the font has it.
  EXPECT_TRUE(std::ranges::equal(kFont8x8[0x80], kFont8x8[0xC7]));  // Ç
  EXPECT_TRUE(std::ranges::equal(kFont8x8[0x81], kFont8x8[0xFC]));  // ü
  EXPECT_FALSE(blank(0x1A));                                         // right arrow
  // Every code draws its PC glyph, those the console font lacks from the
  // fallback fonts. Blank stay the PC's own blanks (space, no-break space)
  // and the peseta sign 0x9E, which no 8-pixel Debian console font has.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(blank(code), code == ' ' || code == 0xA0 || code == 0x9E) << code;
  }
  // A fallback gives only a glyph's own character, never a stand-in for
  // it: the triangles are not the arrows some fonts list for them.
  EXPECT_FALSE(std::ranges::equal(kFont8x8[0x10], kFont8x8[0x1A]));
  EXPECT_FALSE(std::ranges::equal(kFont8x8[0x11], kFont8x8[0x1B]));
}

TEST_F(GraphicsTest, OuttextAdvancesEightPixelsPerCharacter) {
  moveto(40, 60);
  outtext("ab");
  EXPECT_EQ(getx(), 56);
  EXPECT_EQ(gety(), 60);
  outtext("c");
  EXPECT_EQ(getx(), 64);
  const Framebuffer joined = framebuffer();
  initgraph(nullptr, nullptr, "");
  outtextxy(40, 60, "abc");
  EXPECT_EQ(framebuffer(), joined);
}

// --- curves -----------------------------------------------------------------

std::set<Pixel> offsets_drawn(int cx, int cy) {
  std::set<Pixel> out;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (getpixel(x, y) != BLACK) out.insert({x - cx, y - cy});
  return out;
}

// Every pixel has a neighbour on each side along the curve: at least two of its
// eight neighbours are on it, so the outline is closed.
bool closed_curve(const std::set<Pixel>& pts) {
  for (const auto& [x, y] : pts) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && pts.contains({x + dx, y + dy})) ++n;
    if (n < 2) return false;
  }
  return true;
}

TEST_F(GraphicsTest, CircleIsSymmetricClosedAndOnItsRadius) {
  for (const int r : {1, 2, 3, 8, 17, 60, 200}) {
    SCOPED_TRACE(r);
    initgraph(nullptr, nullptr, "");
    circle(320, 240, r);
    const std::set<Pixel> pts = offsets_drawn(320, 240);
    for (const auto& [x, y] : pts) {
      ASSERT_TRUE(pts.contains({-x, y}) && pts.contains({x, -y}) && pts.contains({y, x}));
      ASSERT_LT(std::fabs(std::hypot(x, y) - r), 0.75);
    }
    for (const Pixel& p : {Pixel{r, 0}, Pixel{-r, 0}, Pixel{0, r}, Pixel{0, -r}}) EXPECT_TRUE(pts.contains(p));
    EXPECT_TRUE(closed_curve(pts));
  }
}

TEST_F(GraphicsTest, RadiusZeroIsTheCentrePixel) {
  circle(10, 10, 0);
  arc(30, 10, 90, 270, 0);
  ellipse(50, 10, 0, 360, 0, 0);
  setfillstyle(SOLID_FILL, RED);
  pieslice(70, 10, 0, 360, 0);
  EXPECT_EQ(pixels_not(BLACK), (std::set<Pixel>{{10, 10}, {30, 10}, {50, 10}, {70, 10}}));
}

TEST_F(GraphicsTest, ArcsRunCounterClockwiseAndThroughZero) {
  constexpr int r = 23;
  circle(320, 240, r);
  const std::set<Pixel> whole = offsets_drawn(320, 240);
  auto arc_pixels = [](int start, int end) {
    initgraph(nullptr, nullptr, "");
    arc(320, 240, start, end, r);
    return offsets_drawn(320, 240);
  };
  auto part = [&](auto keep) {
    std::set<Pixel> out;
    for (const Pixel& p : whole) {
      if (keep(p.first, p.second)) out.insert(p);
    }
    return out;
  };
  EXPECT_EQ(arc_pixels(90, 270), part([](int x, int) { return x <= 0; }));  // left half
  EXPECT_EQ(arc_pixels(270, 90), part([](int x, int) { return x >= 0; }));  // right half, through 0
  EXPECT_EQ(arc_pixels(-90, 90), part([](int x, int) { return x >= 0; }));
  EXPECT_EQ(arc_pixels(0, 90), part([](int x, int y) { return x >= 0 && y <= 0; }));  // up is 90
  EXPECT_EQ(arc_pixels(180, 360), part([](int, int y) { return y >= 0; }));
  EXPECT_EQ(arc_pixels(0, 360), whole);
}

TEST_F(GraphicsTest, EllipseIsSymmetricAndSpansItsAxes) {
  const int radii[][2] = {{10, 5}, {5, 10}, {40, 3}, {1, 30}, {90, 61}};
  for (const auto& [rx, ry] : radii) {
    SCOPED_TRACE(rx * 1000 + ry);
    initgraph(nullptr, nullptr, "");
    ellipse(320, 240, 0, 360, rx, ry);
    const std::set<Pixel> pts = offsets_drawn(320, 240);
    for (const auto& [x, y] : pts) {
      ASSERT_TRUE(pts.contains({-x, y}) && pts.contains({x, -y}));
      ASSERT_TRUE(std::abs(x) <= rx && std::abs(y) <= ry);
      // Close to the curve: the normalised radius is within one pixel's worth of 1.
      const double q = std::hypot(static_cast<double>(x) / rx, static_cast<double>(y) / ry);
      ASSERT_LT(std::fabs(q - 1.0), 1.0 / std::min(rx, ry) + 1e-9);
    }
    for (const Pixel& p : {Pixel{rx, 0}, Pixel{-rx, 0}, Pixel{0, ry}, Pixel{0, -ry}}) EXPECT_TRUE(pts.contains(p));
    EXPECT_TRUE(closed_curve(pts));
  }
  initgraph(nullptr, nullptr, "");
  ellipse(320, 240, 0, 360, 6, 0);
  EXPECT_EQ(offsets_drawn(320, 240).size(), 13u);  // a flat ellipse is a segment
}

// A filled shape keeps the outline of the same curve in the drawing colour and
// takes the fill pattern on every pixel between its outline pixels.
void expect_filled_shape(const std::set<Pixel>& outline, int cx, int cy, int style, int fill) {
  for (int y = 0; y < kScreenHeight; ++y) {
    int left = 1 << 20, right = -(1 << 20);
    for (const auto& [ox, oy] : outline) {
      if (oy + cy != y) continue;
      left = std::min(left, ox + cx);
      right = std::max(right, ox + cx);
    }
    for (int x = 0; x < kScreenWidth; ++x) {
      const int want = outline.contains({x - cx, y - cy}) ? LIGHTMAGENTA
                       : x > left && x < right        ? expected_fill(style, fill, x, y)
                                                      : BLACK;
      ASSERT_EQ(getpixel(x, y), want) << "at " << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, PiesliceAndSectorFillInsideTheirOutline) {
  circle(200, 150, 31);
  const std::set<Pixel> ring = offsets_drawn(200, 150);
  initgraph(nullptr, nullptr, "");
  setcolor(LIGHTMAGENTA);
  setfillstyle(SLASH_FILL, GREEN);
  pieslice(200, 150, 0, 360, 31);
  expect_filled_shape(ring, 200, 150, SLASH_FILL, GREEN);

  initgraph(nullptr, nullptr, "");
  ellipse(300, 250, 0, 360, 45, 20);
  const std::set<Pixel> oval = offsets_drawn(300, 250);
  initgraph(nullptr, nullptr, "");
  setcolor(LIGHTMAGENTA);
  setfillstyle(SOLID_FILL, CYAN);
  sector(300, 250, 0, 360, 45, 20);
  expect_filled_shape(oval, 300, 250, SOLID_FILL, CYAN);
}

TEST_F(GraphicsTest, PartialPiesliceKeepsToItsAnglesAndDrawsBothRadii) {
  setcolor(LIGHTMAGENTA);
  setfillstyle(SOLID_FILL, CYAN);
  pieslice(200, 150, 0, 90, 20);
  const std::set<Pixel> pts = offsets_drawn(200, 150);
  for (const auto& [x, y] : pts) ASSERT_TRUE(x >= 0 && y <= 0) << x << "," << y;
  for (int d = 0; d <= 20; ++d) {
    EXPECT_EQ(getpixel(200 + d, 150), LIGHTMAGENTA);
    EXPECT_EQ(getpixel(200, 150 - d), LIGHTMAGENTA);
  }
  EXPECT_EQ(getpixel(210, 140), CYAN);
}

class RecordingDevice : public Device {
 public:
  explicit RecordingDevice(int* closes) : closes_(closes) {}
  MouseSample read_mouse() override { return {}; }
  int read_key() override { return 0; }
  void set_pointer_visible(bool) override {}
  void close() override { ++*closes_; }

 private:
  int* closes_;
};

TEST_F(GraphicsTest, ClosegraphClosesTheDevice) {
  int closes = 0;
  set_device(std::make_unique<RecordingDevice>(&closes));
  closegraph();
  set_device(nullptr);
  EXPECT_EQ(closes, 1);
  closegraph();  // no device: nothing to tell
}

}  // namespace
}  // namespace paint16
