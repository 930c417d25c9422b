/*
 * Feeds scripted keys to the text tool wrtstr and to text_entry, and compares the screen with one
 * drawn character by character through outtextxy. The count of keys read shows where input
 * stopped, which the picture alone cannot. Building the expected picture starts a new memory
 * screen, so it happens before the tested run or after its framebuffer has been copied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "devices/replay_device.h"
#include "support/memory_screen.h"
#include "support/replay_run.h"
#include "tools/text.h"
#include "ui/text_entry.h"

namespace paint16 {
namespace {

// The cast is unchecked: the current device has to be a ReplayDevice, as it is after
// start_memory_screen.
std::size_t keys_read() { return static_cast<ReplayDevice&>(device()).key_reads(); }

// A key line for the replay script: the codes of `text`, in order.
std::string keys(const std::string& text) { return test::key_codes(text); }

// The screen as the characters `text` drawn one by one at (x + pitch*i, y),
// nothing for code 0, on a fresh screen in `colour`.
Framebuffer expected_screen(int x, int y, int pitch, const std::string& text, int colour) {
  test::start_memory_screen();
  setcolor(colour);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A code 0 is skipped but still takes up a step: for a, 0, K, x the K stands at x + 20.
    if (text[i] != '\0') outtextxy(x + pitch * static_cast<int>(i), y, std::string(1, text[i]));
  }
  return framebuffer();
}

struct Line {
  const char* what;
  int x, y;
  std::string typed;
  std::string drawn;     // the characters that end up on the screen
  std::size_t reads;     // keys the tool takes
};

TEST(TextToolTest, WritesOneLineUntilEnterOrTheBounds) {
  // Characters are 10 apart, and one may start at x = 610 but not at 615 or 620: from 110 the 51st
  // starts at 110 + 50 * 10 = 610 and ends the input without Enter.
  const std::string sixty(60, 'w');
  const Line cases[] = {
      {"Enter ends the line", 200, 100, "ab\rcd", "ab", 3},
      {"line feed ends it too", 200, 100, "ab\ncd", "ab", 3},
      {"Enter at once draws nothing", 200, 100, "\rab", "", 1},
      {"at x = 610 one character and no Enter", 610, 200, "xyz", "x", 1},
      {"at x = 605 one character", 605, 200, "xyz", "x", 1},
      {"at x = 600 two characters", 600, 200, "xyz", "xy", 2},
      {"at x = 110 fifty-one characters", 110, 200, sixty, std::string(51, 'w'), 51},
      {"left of the text bounds nothing is read", 100, 200, "abc", "", 0},
      {"below the text bounds nothing is read", 300, 395, "abc", "", 0},
      {"above the text bounds nothing is read", 300, 49, "abc", "", 0},
      {"the top edge is inside", 300, 50, "a\r", "a", 2},
      {"the bottom edge is inside", 300, 390, "a\r", "a", 2},
      {"Backspace is drawn like a letter", 200, 100, "a\bb\r", "a\bb", 4},
      {"a cursor key: nothing for its 0, then its second code", 200, 100,
       std::string("a\0Kx\r", 5), std::string("a\0Kx", 4), 5},
  };
  for (const Line& c : cases) {
    const Framebuffer expected = expected_screen(c.x, c.y, 10, c.drawn, LIGHTRED);
    test::start_memory_screen(keys(c.typed));
    wrtstr(c.x, c.y, LIGHTRED);
    EXPECT_EQ(keys_read(), c.reads) << c.what;
    EXPECT_TRUE(framebuffer() == expected) << c.what;
  }
}

TEST(TextToolTest, DrawsOnlyTheGlyphPixelsAndLeavesTheCursorAsItWas) {
  const Framebuffer letter = expected_screen(200, 100, 10, "M", BLUE);
  test::start_memory_screen(keys("M\r"));
  // The yellow ground shows whether the tool paints anything but the glyph's own pixels.
  setfillstyle(SOLID_FILL, YELLOW);
  bar(195, 95, 215, 115);
  mouse_show();
  wrtstr(200, 100, BLUE);
  EXPECT_TRUE(mouse_visible());
  for (int x = 195; x <= 215; ++x)
    for (int y = 95; y <= 115; ++y) {
      const int lit = letter[static_cast<std::size_t>(y) * kScreenWidth + x];
      EXPECT_EQ(getpixel(x, y), lit == BLUE ? BLUE : YELLOW) << x << "," << y;
    }
}

TEST(TextEntryTest, AFullBufferIgnoresKeysUntilATerminator) {
  test::start_memory_screen(keys("abcdefghij\r"));
  setcolor(BLACK);
  moveto(278, 260);
  TextEntry how;
  how.terminates = is_line_end;
  how.capacity = 7;
  const TextEntryResult r = text_entry(how);
  EXPECT_TRUE(r.terminated);
  EXPECT_EQ(r.codes, "abcdefg");
  // Ten letters and Enter make 11 reads: h, i and j are consumed and dropped, and a full buffer
  // does not end the entry.
  EXPECT_EQ(keys_read(), 11u);
  EXPECT_EQ(getx(), 278 + 7 * 8) << "the ignored keys are not echoed";
  const Framebuffer drawn = framebuffer();
  EXPECT_TRUE(drawn == expected_screen(278, 260, 8, "abcdefg", BLACK));
}

TEST(TextEntryTest, OuttextAdvanceAndTheCodeZero) {
  test::start_memory_screen(keys(std::string("a\0b\r", 4)));
  setcolor(BLACK);
  moveto(278, 260);
  TextEntry how;
  how.terminates = is_line_end;
  how.capacity = 7;
  const TextEntryResult r = text_entry(how);
  // Code 0 is stored in the result, so text_before_nul cuts it to a. On the screen b follows a
  // directly, unlike in wrtstr, where code 0 takes up a step.
  EXPECT_EQ(r.codes, std::string("a\0b", 3));
  EXPECT_EQ(text_before_nul(r.codes), "a");
  const Framebuffer drawn = framebuffer();
  EXPECT_TRUE(drawn == expected_screen(278, 260, 8, "ab", BLACK)) << "code 0 neither draws nor moves";
}

TEST(TextEntryTest, WhiteSpaceTerminators) {
  for (int code = 0; code < 256; ++code) {
    const bool expected = code == 9 || code == 10 || code == 11 || code == 12 || code == 13 || code == 32;
    EXPECT_EQ(is_white_space(code), expected) << code;
    EXPECT_EQ(is_line_end(code), code == 10 || code == 13) << code;
  }
  test::start_memory_screen(keys("2.5x\t9"));
  moveto(278, 260);
  TextEntry how;
  how.terminates = is_white_space;
  how.capacity = 3;
  EXPECT_EQ(text_entry(how).codes, "2.5");
  // The reads are 2, the point, 5, the dropped x and the tab that ends the entry; the 9 stays
  // unread.
  EXPECT_EQ(keys_read(), 5u);
}

}  // namespace
}  // namespace paint16
