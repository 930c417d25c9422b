// The window's parts that need no display: key codes, text, where the screen
// lands in a window and the scaling that draws it there.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "devices/letterbox.h"
#include "devices/utf8.h"
#include "devices/window_device.h"
#include "devices/window_keys.h"

namespace paint16 {
namespace {

KeyDown down(Key key, char letter = 0, bool shift = false, bool ctrl = false, bool alt = false,
             bool num_lock = false) {
  return KeyDown{key, letter, shift, ctrl, alt, num_lock};
}

TEST(WindowKeys, KeyDownGivesThePcCodes) {
  constexpr auto ch = KeyPress::kChar;
  constexpr auto ext = KeyPress::kExtended;
  const struct {
    KeyDown key;
    KeyPress expected;
  } cases[] = {
      {down(Key::kReturn), {ch, 13}},                 {down(Key::kKeypadEnter, 0, false, false, false, true), {ch, 13}},
      {down(Key::kBackspace), {ch, 8}},               {down(Key::kTab, 0, true), {ch, 9}},
      {down(Key::kEscape), {ch, 27}},                 {down(Key::kLetter, 'a', false, true), {ch, 1}},
      {down(Key::kLetter, 'z', true, true), {ch, 26}},
      {down(Key::kF1), {ext, 59}},                    {down(Key::kF10), {ext, 68}},
      {down(Key::kF11), {ext, 133}},                  {down(Key::kF12), {ext, 134}},
      {down(Key::kHome), {ext, 71}},                  {down(Key::kUp), {ext, 72}},
      {down(Key::kPageUp), {ext, 73}},                {down(Key::kLeft), {ext, 75}},
      {down(Key::kRight), {ext, 77}},                 {down(Key::kEnd), {ext, 79}},
      {down(Key::kDown), {ext, 80}},                  {down(Key::kPageDown), {ext, 81}},
      {down(Key::kInsert), {ext, 82}},                {down(Key::kDelete, 0, false, false, false, true), {ext, 83}},
      // The keypad is a set of cursor keys with Num Lock off, digits (text) with it on.
      {down(Key::kKeypad7), {ext, 71}},               {down(Key::kKeypadPeriod), {ext, 83}},
      {down(Key::kKeypad0), {ext, 82}},               {down(Key::kKeypad7, 0, false, false, false, true), {}},
      {down(Key::kKeypad5), {}},
      // Letters, digits and shifted keys come as text, never from the key itself.
      {down(Key::kLetter, 'a'), {}},                  {down(Key::kLetter, 'a', true), {}},
      // Ctrl+Alt is AltGr on some systems.
      {down(Key::kLetter, 'q', false, true, true), {}},
      {down(Key::kOther, 0, true, true), {}},
  };
  for (const auto& c : cases) {
    const KeyPress got = key_press_for(c.key);
    EXPECT_EQ(got, c.expected) << "key " << static_cast<int>(c.key.key) << " '" << c.key.letter << "' shift "
                               << c.key.shift << " ctrl " << c.key.ctrl << " alt " << c.key.alt << ": kind "
                               << got.kind << " code " << got.code;
  }
}

TEST(WindowKeys, CtrlZAndCtrlYAskForUndoAndRedoAltEnterSwitchesFullScreen) {
  const struct {
    KeyDown key;
    Request request;
    bool fullscreen;
  } cases[] = {
      {down(Key::kLetter, 'z', false, true), Request::kUndo, false},
      {down(Key::kLetter, 'y', false, true), Request::kRedo, false},
      {down(Key::kLetter, 'z', true, true), Request::kRedo, false},
      {down(Key::kLetter, 'y', true, true), Request::kRedo, false},
      {down(Key::kLetter, 'z'), Request::kNone, false},
      {down(Key::kLetter, 'z', false, true, true), Request::kNone, false},  // AltGr+Z
      {down(Key::kLetter, 'x', false, true), Request::kNone, false},
      {down(Key::kReturn, 0, false, false, true), Request::kNone, true},
      {down(Key::kKeypadEnter, 0, false, false, true), Request::kNone, true},
      {down(Key::kReturn), Request::kNone, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit_request_for(c.key), c.request) << "'" << c.key.letter << "' shift " << c.key.shift;
    EXPECT_EQ(toggles_fullscreen(c.key), c.fullscreen) << static_cast<int>(c.key.key);
  }
}

TEST(WindowKeys, CtrlSAndCtrlOClickSaveAndLoadThenGiveThePointerBack) {
  const struct {
    KeyDown key;
    MenuKey menu;
  } cases[] = {
      {down(Key::kLetter, 's', false, true), MenuKey::kSave},
      {down(Key::kLetter, 'o', false, true), MenuKey::kLoad},
      {down(Key::kLetter, 's'), MenuKey::kNone},
      {down(Key::kLetter, 's', true, true), MenuKey::kNone},
      {down(Key::kLetter, 'o', false, true, true), MenuKey::kNone},  // AltGr+O
      {down(Key::kLetter, 'z', false, true), MenuKey::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(menu_key_for(c.key), c.menu) << "'" << c.key.letter << "'";

  const MouseSample pointer{0, 400, 300};
  const struct {
    MenuKey key;
    int x;
  } clicks[] = {{MenuKey::kSave, 220}, {MenuKey::kLoad, 160}};
  for (const auto& c : clicks) {
    MenuClick click;
    EXPECT_FALSE(click.pending());
    click.start(c.key);
    EXPECT_TRUE(click.pending());
    click.start(MenuKey::kLoad);  // one click at a time
    EXPECT_TRUE(click.pressing());
    const MouseSample press = click.next(pointer);
    EXPECT_FALSE(click.pressing());
    EXPECT_TRUE(click.pending());
    const MouseSample release = click.next(pointer);
    const MouseSample after = click.next(pointer);
    EXPECT_EQ((std::array{press.buttons, press.x, press.y}), (std::array{1, c.x, 30}));
    EXPECT_EQ((std::array{release.buttons, release.x, release.y}), (std::array{0, c.x, 30}));
    EXPECT_EQ((std::array{after.buttons, after.x, after.y}), (std::array{0, 400, 300}));
    EXPECT_FALSE(click.pending());
  }
  MenuClick none;
  none.start(MenuKey::kNone);
  EXPECT_FALSE(none.pending());
}

TEST(WindowText, TextGivesLatin1CodesOnly) {
  const struct {
    std::string utf8;
    std::vector<int> expected;
  } cases[] = {
      {"a", {'a'}},
      {"Az 9~", {'A', 'z', ' ', '9', '~'}},
      {"\xC3\xA9", {0xE9}},                   // é
      {"\xC2\xA0\xC3\xBF", {0xA0, 0xFF}},     // no-break space, ÿ
      {"\xE2\x82\xAC", {}},                   // € is outside Latin-1
      {"\xF0\x9F\x98\x80x", {'x'}},           // an emoji is dropped, the rest stays
      {"\xC2\x85", {}},                       // a C1 control
      {"\x7F\x1B", {}},                       // DEL and ESC are no characters
      {"\xC1\x81", {}},                       // overlong 'A'
      {"\xE0\x81\x81", {}},                   // overlong 'A' in three bytes
      {"\xC3", {}},                           // cut short
      {"\xC3z", {'z'}},                       // a lead byte without its continuation
      {"\x80q", {'q'}},                       // stray continuation byte
  };
  for (const auto& c : cases) EXPECT_EQ(latin1_codes(c.utf8), c.expected) << c.utf8;
}

TEST(WindowText, Latin1NamesBecomeUtf8Titles) {
  EXPECT_EQ(utf8_from_latin1("NONAME"), "NONAME");
  EXPECT_EQ(utf8_from_latin1("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(utf8_from_latin1("\xFF\xA0"), "\xC3\xBF\xC2\xA0");
  EXPECT_EQ(utf8_from_latin1(std::string("a\x01\x1B\x7F\x85z", 6)), "a????z");
  // Every printable code decodes back to itself.
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code >= 0x7F && code < 0xA0) continue;
    const std::string one(1, static_cast<char>(code));
    EXPECT_EQ(latin1_codes(utf8_from_latin1(one)), std::vector<int>{code}) << code;
  }
}

TEST(WindowGeometry, LetterboxUsesTheLargestWholeFactorOrShrinksToFit) {
  const struct {
    int w, h;
    Letterbox expected;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1279, 960, {319, 240, 640, 480}},   // one pixel short of twice: scale 1, centred
      {1920, 1080, {320, 60, 1280, 960}},  // bars on all sides
      {1300, 1400, {10, 220, 1280, 960}},  // tall: wide bars above and below
      {639, 480, {0, 0, 639, 479}},        // a pixel too narrow: scaled down
      {600, 400, {33, 0, 533, 399}},       // wide and short: bars left and right
      {320, 480, {0, 120, 320, 240}},      // tall and narrow: bars above and below
      {80, 60, {0, 0, 80, 60}},
  };
  for (const auto& c : cases) EXPECT_EQ(letterbox(c.w, c.h), c.expected) << c.w << "x" << c.h;
  EXPECT_EQ(fitting_scale(3840, 2160), 4);
  EXPECT_EQ(fitting_scale(1280, 1024), 2);
  EXPECT_EQ(fitting_scale(100, 100), 1);
}

TEST(WindowGeometry, PointerMapsBackToScreenPixelsClamped) {
  const Letterbox box{320, 60, 1920, 1440};  // scale 3 in a 2560x1560 drawable
  const struct {
    int px, py, x, y;
  } cases[] = {
      {320, 60, 0, 0},
      {322, 62, 0, 0},          // inside the first enlarged pixel
      {323, 63, 1, 1},
      {320 + 3 * 639 + 2, 60 + 3 * 479 + 2, 639, 479},
      {0, 0, 0, 0},             // in the bars: clamped
      {318, 1559, 0, 479},
      {2559, 30, 639, 0},
      {-50, 5000, 0, 479},      // outside the window while dragging
  };
  for (const auto& c : cases) {
    int x = -1, y = -1;
    drawable_to_screen(box, c.px, c.py, &x, &y);
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
  }
}

// Whatever the window's size, the pixels drawn for a screen rectangle are the
// ones the pointer maps back into it, and no others.
TEST(WindowGeometry, DrawnRectanglesAgreeWithThePointerMapping) {
  for (const auto& [w, h] : {std::pair{640, 480}, {1280, 960}, {1300, 1000}, {600, 400}, {250, 480}, {97, 61}}) {
    const Letterbox box = letterbox(w, h);
    for (const Rect& r : {Rect{0, 0, 639, 479}, Rect{10, 20, 10, 20}, Rect{100, 7, 333, 9}, Rect{639, 479, 639, 479}}) {
      Rect d{};
      const bool any = drawable_rect(box, r, &d);
      for (int py = box.y; py < box.y + box.height; ++py) {
        for (int px = box.x; px < box.x + box.width; ++px) {
          int x = 0, y = 0;
          drawable_to_screen(box, px, py, &x, &y);
          const bool inside = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
          const bool drawn = any && px >= d.x1 && px <= d.x2 && py >= d.y1 && py <= d.y2;
          ASSERT_EQ(inside, drawn) << w << "x" << h << " at " << px << "," << py;
        }
      }
    }
  }
}

// A picture with a different colour in every column and row pattern, so a
// pixel from the wrong place shows.
Framebuffer test_screen() {
  Framebuffer fb{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) fb[static_cast<std::size_t>(y) * kScreenWidth + x] = static_cast<std::uint8_t>((x * 7 + y * 3 + x / 5) & 15);
  }
  return fb;
}

template <typename Pixel>
void expect_scaled_like_the_pointer_maps(int w, int h, const Rect& r) {
  const Framebuffer screen = test_screen();
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint32_t>(0x10101 * (i + 1) + 0x1000000 * i);
  if (sizeof(Pixel) == 2) {
    for (auto& c : colours) c &= 0xFFFF;
  }
  const Pixel untouched = static_cast<Pixel>(0xABCDEF12u);
  const int pitch = w * static_cast<int>(sizeof(Pixel)) + 12;  // rows padded, as surfaces may be
  std::vector<std::uint8_t> memory(static_cast<std::size_t>(pitch) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) std::memcpy(&memory[static_cast<std::size_t>(y) * pitch + x * sizeof(Pixel)], &untouched, sizeof(Pixel));
  }
  const Letterbox box = letterbox(w, h);
  // A smaller image leaves some screen columns and rows out: then nothing is drawn.
  Rect d{0, 0, -1, -1};
  if (drawable_rect(box, r, &d)) {
    std::vector<int> columns;
    scale_into(screen, box, d, colours, PixelTarget{memory.data(), pitch, static_cast<int>(sizeof(Pixel))}, &columns);
  }
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      Pixel got{};
      std::memcpy(&got, &memory[static_cast<std::size_t>(py) * pitch + px * sizeof(Pixel)], sizeof(Pixel));
      Pixel expected = untouched;
      if (px >= d.x1 && px <= d.x2 && py >= d.y1 && py <= d.y2) {
        int x = 0, y = 0;
        drawable_to_screen(box, px, py, &x, &y);
        expected = static_cast<Pixel>(colours[screen[static_cast<std::size_t>(y) * kScreenWidth + x]]);
      }
      ASSERT_EQ(got, expected) << w << "x" << h << " at " << px << "," << py;
    }
  }
}

TEST(WindowScaling, EachDrawnPixelIsTheScreenPixelUnderItAndNothingElseIsWritten) {
  const Rect whole = kScreenRect, part{37, 5, 402, 90}, one{639, 0, 639, 0};
  for (const Rect& r : {whole, part, one}) {
    expect_scaled_like_the_pointer_maps<std::uint32_t>(640, 480, r);
    expect_scaled_like_the_pointer_maps<std::uint32_t>(1280, 960, r);
    expect_scaled_like_the_pointer_maps<std::uint32_t>(1925, 1443, r);  // scale 3 with bars
    expect_scaled_like_the_pointer_maps<std::uint16_t>(1280, 960, r);
    expect_scaled_like_the_pointer_maps<std::uint32_t>(500, 400, r);     // scaled down
    expect_scaled_like_the_pointer_maps<std::uint16_t>(321, 241, r);
  }
}

// --stats gives the median and the 99th percentile of input to screen from
// counts in steps of 0.02 ms, one sample an input: each figure is the upper
// edge of its step, and past the last step the longest sample.
TEST(WindowStats, LatencyPercentilesAreReadFromTheCountsOfEachInput) {
  const auto stats_of = [](std::initializer_list<std::pair<std::size_t, std::uint32_t>> counts, double max_ms) {
    WindowStats stats;
    for (const auto& [step, n] : counts) {
      stats.latency_counts[step] += n;
      stats.latency_samples += n;
    }
    stats.latency_max_ms = max_ms;
    return stats;
  };
  const struct {
    WindowStats stats;
    double median, p99;
  } cases[] = {
      {WindowStats{}, 0, 0},
      {stats_of({{10, 51}, {50, 48}, {200, 1}}, 4.01), 0.22, 4.02},
      {stats_of({{0, 1}}, 0.01), 0.02, 0.02},
      {stats_of({{3, 99}, {999, 1}}, 35.5), 0.08, 35.5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(latency_percentile_ms(c.stats, 0.5), c.median, 1e-9) << c.stats.latency_samples << " samples";
    EXPECT_NEAR(latency_percentile_ms(c.stats, 0.99), c.p99, 1e-9) << c.stats.latency_samples << " samples";
  }
}

}  // namespace
}  // namespace paint16
