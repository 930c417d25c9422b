/*
 * Draws previews over a picture and checks that they can be taken back or kept. record_pixel draws
 * a pixel and notes the colour it replaces; del_bres_line(1) puts those colours back, while 0 or 7
 * keeps the drawing, and either way the trail ends empty.
 */
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "raster/trail.h"
#include "support/memory_screen.h"

namespace paint16 {
namespace {

class TrailTest : public ::testing::Test {
 protected:
  void SetUp() override { test::start_memory_screen(); }
};

TEST_F(TrailTest, WithdrawingOrCommittingAnEmptyTrailChangesNothing) {
  putpixel(200, 200, RED);
  const Framebuffer before = framebuffer();
  del_bres_line(1);
  del_bres_line(0);
  EXPECT_EQ(framebuffer(), before);
  EXPECT_EQ(trail_size(), 0u);
}

TEST_F(TrailTest, PixelWrittenTwiceGetsItsColourFromBeforeThePreview) {
  putpixel(200, 200, RED);
  record_pixel(200, 200, BLUE);
  record_pixel(201, 200, BLUE);
  record_pixel(200, 200, GREEN);
  EXPECT_EQ(getpixel(200, 200), GREEN);
  ASSERT_EQ(trail_size(), 3u);
  // The pixel at (200, 200) has two records, RED then BLUE, so a withdrawal must apply the older
  // one last; the opposite order would leave it BLUE.
  EXPECT_EQ(trail_records().front().pcol, RED);
  EXPECT_EQ(trail_records().back().pcol, BLUE);

  del_bres_line(1);
  EXPECT_EQ(getpixel(200, 200), RED);
  EXPECT_EQ(getpixel(201, 200), BLACK);
  EXPECT_EQ(trail_size(), 0u);
}

TEST_F(TrailTest, CommittedPixelsSurviveALaterWithdraw) {
  record_pixel(300, 100, YELLOW);
  record_pixel(301, 100, YELLOW);
  const Framebuffer committed = framebuffer();
  del_bres_line(0);
  EXPECT_EQ(trail_size(), 0u);
  // The commit emptied the trail, so this withdrawal has no old colours to restore.
  del_bres_line(1);
  EXPECT_EQ(framebuffer(), committed);
  EXPECT_EQ(getpixel(300, 100), YELLOW);
}

TEST_F(TrailTest, AnyOtherValueThanOneCommits) {
  record_pixel(300, 100, YELLOW);
  del_bres_line(7);
  EXPECT_EQ(trail_size(), 0u);
  EXPECT_EQ(getpixel(300, 100), YELLOW);
}

TEST_F(TrailTest, ASecondPreviewOverTheFirstWithdrawsToThePicture) {
  // Two previews in a row over earlier drawing, as a drag makes them.
  for (int x = 100; x < 110; ++x) putpixel(x, 150, MAGENTA);
  const Framebuffer picture = framebuffer();
  for (int x = 95; x < 105; ++x) record_pixel(x, 150, WHITE);
  del_bres_line(1);
  // Columns 103 and 104 lie in both previews; they record MAGENTA here, not WHITE, because the
  // first preview was withdrawn beforehand.
  for (int x = 103; x < 115; ++x) record_pixel(x, 150, WHITE);
  del_bres_line(1);
  EXPECT_EQ(framebuffer(), picture);
}

}  // namespace
}  // namespace paint16
