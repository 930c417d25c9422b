#include <gtest/gtest.h>

#include <vector>

#include "base/geometry.h"

namespace paint16 {
namespace {

// Pairs that overlap, nest, touch, miss, and hold an empty rectangle.
struct Pair {
  const char* name;
  Rect a, b;
};

const std::vector<Pair> kPairs{
    {"overlapping", {2, 3, 9, 8}, {5, 1, 12, 6}},
    {"nested", {0, 0, 14, 14}, {3, 4, 6, 10}},
    {"the same", {4, 4, 7, 7}, {4, 4, 7, 7}},
    {"sharing an edge", {1, 1, 5, 5}, {5, 2, 9, 3}},
    {"side by side", {1, 1, 4, 5}, {5, 1, 8, 5}},
    {"apart", {0, 0, 2, 2}, {10, 10, 12, 13}},
    {"one pixel inside", {3, 3, 9, 9}, {6, 6, 6, 6}},
    {"b covers a row across a", {4, 2, 8, 9}, {0, 5, 14, 5}},
    {"b reaches past a's corner", {5, 5, 10, 10}, {-2, -3, 6, 7}},
    {"b empty", {1, 2, 6, 7}, {5, 5, 4, 9}},
    {"a empty", {6, 6, 3, 9}, {1, 2, 6, 7}},
    {"both empty", {6, 6, 3, 9}, {0, 8, 2, 7}},
};

// Every pixel that any of the cases can reach, and a margin.
template <typename F>
void each_pixel(F f) {
  for (int y = -5; y <= 16; ++y)
    for (int x = -5; x <= 16; ++x) f(x, y);
}

std::size_t count_in(const Rect& r) {
  std::size_t n = 0;
  each_pixel([&](int x, int y) { n += r.contains(x, y); });
  return n;
}

TEST(GeometryTest, SizesCountTheRectanglesPixels) {
  for (const Pair& p : kPairs) {
    for (const Rect& r : {p.a, p.b}) {
      EXPECT_EQ(r.area(), count_in(r)) << p.name;
      EXPECT_EQ(r.empty(), count_in(r) == 0) << p.name;
      EXPECT_EQ(r.area(), static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height())) << p.name;
    }
  }
  EXPECT_EQ((Rect{3, 4, 3, 4}.width()), 1);
  EXPECT_EQ((Rect{3, 4, 12, 4}.width()), 10);
  EXPECT_EQ((Rect{3, 4, 12, 30}.height()), 27);
  EXPECT_EQ(kEmptyRect.area(), 0u);
}

TEST(GeometryTest, IntersectionHoldsThePixelsInBoth) {
  for (const Pair& p : kPairs) {
    const Rect i = p.a.intersected(p.b);
    each_pixel([&](int x, int y) {
      ASSERT_EQ(i.contains(x, y), p.a.contains(x, y) && p.b.contains(x, y)) << p.name << " at " << x << "," << y;
    });
  }
}

TEST(GeometryTest, UnionIsTheSmallestRectangleHoldingBoth) {
  for (const Pair& p : kPairs) {
    const Rect u = p.a.united(p.b);
    // The bounds of the pixels of either, found one pixel at a time.
    Rect want = kEmptyRect;
    bool any = false;
    each_pixel([&](int x, int y) {
      if (!p.a.contains(x, y) && !p.b.contains(x, y)) return;
      want = any ? Rect{std::min(want.x1, x), std::min(want.y1, y), std::max(want.x2, x), std::max(want.y2, y)}
                 : Rect{x, y, x, y};
      any = true;
    });
    if (any) {
      EXPECT_EQ(u, want) << p.name;
    } else {
      EXPECT_TRUE(u.empty()) << p.name;
    }
  }
}

TEST(GeometryTest, SubtractionCoversEachPixelOutsideTheHoleOnce) {
  for (const Pair& p : kPairs) {
    const auto bands = subtracted(p.a, p.b);
    each_pixel([&](int x, int y) {
      int covered = 0;
      for (const Rect& band : bands) covered += band.contains(x, y);
      const bool want = p.a.contains(x, y) && !p.b.contains(x, y);
      ASSERT_EQ(covered, want ? 1 : 0) << p.name << " at " << x << "," << y;
    });
  }
}

TEST(GeometryTest, PointsAreInsideWithTheCornersIncluded) {
  const Rect r{2, 3, 5, 7};
  for (const Point p : {Point{2, 3}, Point{5, 7}, Point{2, 7}, Point{4, 5}}) EXPECT_TRUE(r.contains(p));
  for (const Point p : {Point{1, 3}, Point{6, 7}, Point{2, 2}, Point{5, 8}}) EXPECT_FALSE(r.contains(p));
  EXPECT_FALSE(kEmptyRect.contains(0, 0));
}

}  // namespace
}  // namespace paint16
