// The graphics layer's block transfers and its record of what changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace paint16 {
namespace {

// A screen whose every pixel differs from its neighbours', so a pixel put in
// the wrong place shows.
void draw_numbered_screen() {
  // A step right adds 3 and a step down adds 1, modulo 16: (2, 5) holds 11 and (3, 5) holds 14.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) pixels[static_cast<std::size_t>(y) * kScreenWidth + x] = (x * 3 + y) % 16;
  write_block(kScreenRect, pixels.data());
}

// The expected counterpart of draw_numbered_screen(); the two formulas must stay the same. Off the
// screen it gives the 0 that reads are to return there.
std::uint8_t numbered(int x, int y) {
  return on_screen(x, y) ? static_cast<std::uint8_t>((x * 3 + y) % 16) : 0;
}

class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initgraph(nullptr, nullptr, "");
    changes.open();
    draw_numbered_screen();
    Rect ignored;
    changes.take(&ignored);
  }
  ChangeAccount changes;
};

// Rectangles inside the screen, across each edge and beyond the corners.
const std::vector<Rect> kRects{
    {10, 20, 14, 23}, {0, 0, 639, 479}, {-3, 5, 2, 9}, {636, 470, 642, 483}, {-5, -5, -1, -1}, {300, 477, 301, 490},
};

TEST_F(BlockTest, ReadsGiveColumnAndRowOrderWithZeroOffTheScreen) {
  for (const Rect& r : kRects) {
    const std::size_t w = static_cast<std::size_t>(r.x2 - r.x1 + 1);
    const std::size_t h = static_cast<std::size_t>(r.y2 - r.y1 + 1);
    std::vector<std::uint8_t> columns(w * h);
    std::vector<std::uint8_t> rows(w * h);
    read_columns(r, columns.data());
    read_block(r, rows.data());
    for (int x = r.x1; x <= r.x2; ++x) {
      for (int y = r.y1; y <= r.y2; ++y) {
        // The same pixel sits at different places in the two buffers. For {10, 20, 14, 23}, w is 5
        // and h is 4, so (11, 22) has i = 1 and j = 2: columns[6] and rows[11], both expected to
        // be 7.
        const std::size_t i = static_cast<std::size_t>(x - r.x1);
        const std::size_t j = static_cast<std::size_t>(y - r.y1);
        ASSERT_EQ(columns[i * h + j], numbered(x, y)) << x << "," << y;
        ASSERT_EQ(rows[j * w + i], numbered(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(BlockTest, WritesSetOnlyTheOnScreenPartKeepingFourBitsAndNoteIt) {
  for (const Rect& r : kRects) {
    for (const bool by_columns : {true, false}) {
      draw_numbered_screen();
      Rect ignored;
      changes.take(&ignored);
      const std::size_t w = static_cast<std::size_t>(r.x2 - r.x1 + 1);
      const std::size_t h = static_cast<std::size_t>(r.y2 - r.y1 + 1);
      // Columns are spaced one pixel apart in the source, to check the stride.
      const std::size_t stride = h + 1;
      std::vector<std::uint8_t> source(by_columns ? w * stride : w * h);
      const auto value = [&](int x, int y) { return static_cast<std::uint8_t>(0x30 | ((x + 7 * y) & 15)); };
      for (int x = r.x1; x <= r.x2; ++x)
        for (int y = r.y1; y <= r.y2; ++y) {
          const std::size_t i = static_cast<std::size_t>(x - r.x1);
          const std::size_t j = static_cast<std::size_t>(y - r.y1);
          source[by_columns ? i * stride + j : j * w + i] = value(x, y);
        }
      if (by_columns) {
        write_columns(r, source.data(), stride);
      } else {
        write_block(r, source.data());
      }
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
          const int want = between(x, y, r) ? (value(x, y) & 15) : numbered(x, y);
          ASSERT_EQ(getpixel(x, y), want) << x << "," << y << (by_columns ? " by columns" : " by rows");
        }
      const Rect on{std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, kScreenWidth - 1),
                    std::min(r.y2, kScreenHeight - 1)};
      Rect changed;
      if (on.x1 > on.x2 || on.y1 > on.y2) {
        EXPECT_FALSE(changes.take(&changed));
      } else {
        ASSERT_TRUE(changes.take(&changed));
        EXPECT_EQ(changed, on);
      }
    }
  }
}

TEST_F(BlockTest, ChangedRectangleIsTheUnionOfEveryChangeSinceItWasTaken) {
  struct Case {
    std::string what;
    std::function<void()> draw;
    Rect want;
  };
  const std::vector<Case> cases{
      {"one pixel", [] { putpixel(5, 6, RED); }, {5, 6, 5, 6}},
      {"two pixels", [] { putpixel(5, 6, RED); putpixel(9, 2, RED); }, {5, 2, 9, 6}},
      {"a line off the left edge", [] { line(-20, 10, 30, 40); }, {0, 10, 30, 40}},
      {"a bar in reversed corners", [] { bar(50, 60, 40, 45); }, {40, 45, 50, 60}},
      {"a circle at the corner", [] { circle(0, 0, 10); }, {0, 0, 10, 10}},
      {"text", [] { outtextxy(100, 200, "abc"); }, {100, 200, 123, 207}},
      {"a solid rectangle past the bottom", [] { fill_solid({10, 470, 20, 500}, RED); }, {10, 470, 20, 479}},
      {"the whole screen", [] { cleardevice(); }, kScreenRect},
  };
  for (const Case& c : cases) {
    c.draw();
    Rect changed;
    ASSERT_TRUE(changes.take(&changed)) << c.what;
    EXPECT_EQ(changed, c.want) << c.what;
    EXPECT_FALSE(changes.take(&changed)) << c.what << ": taken twice";
  }
  // Drawing wholly off the screen changes nothing there.
  const std::uint64_t before = frame_generation();
  putpixel(-1, 3, RED);
  Rect changed;
  EXPECT_FALSE(changes.take(&changed));
  EXPECT_EQ(frame_generation(), before);
}

// Each reader's account counts what changed since that reader last looked,
// whatever the others took meanwhile.
TEST_F(BlockTest, AccountsCountApartFromEachOther) {
  ChangeAccount late;
  putpixel(5, 6, RED);
  late.open();  // counts nothing from before
  putpixel(9, 2, RED);
  Rect r;
  ASSERT_TRUE(late.peek(&r));
  EXPECT_EQ(r, (Rect{9, 2, 9, 2}));
  ASSERT_TRUE(late.take(&r)) << "a peek leaves the account as it was";
  EXPECT_EQ(r, (Rect{9, 2, 9, 2}));
  putpixel(20, 30, RED);
  ASSERT_TRUE(changes.take(&r));
  EXPECT_EQ(r, (Rect{5, 2, 20, 30})) << "the other account's take leaves this one whole";
  ASSERT_TRUE(late.take(&r));
  EXPECT_EQ(r, (Rect{20, 30, 20, 30}));
  late.close();
  putpixel(1, 1, RED);
  EXPECT_FALSE(late.take(&r)) << "a closed account counts nothing";
  late.open();
  EXPECT_FALSE(late.take(&r)) << "nor does one opened after the change";
  ASSERT_TRUE(changes.take(&r));
  EXPECT_EQ(r, (Rect{1, 1, 1, 1}));
}

TEST_F(BlockTest, SolidRectangleIgnoresTheFillStyleAndClampsToTheScreen) {
  // A hatched fill would leave gaps, and its blue would show, if the style were used.
  setfillstyle(HATCH_FILL, BLUE);
  // The 0x40 lies above the four colour bits and must vanish. Clamping leaves x from 0 to 5 and y
  // from 470 to 479; the loop looks a little beyond on the right and above to see that the
  // numbered pixels stay.
  fill_solid({-10, 470, 5, 490}, LIGHTGREEN | 0x40);
  for (int y = 460; y < kScreenHeight; ++y)
    for (int x = 0; x < 12; ++x)
      ASSERT_EQ(getpixel(x, y), x <= 5 && y >= 470 ? int{LIGHTGREEN} : int{numbered(x, y)}) << x << "," << y;
}

}  // namespace
}  // namespace paint16
