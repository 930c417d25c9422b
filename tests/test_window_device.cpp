#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window_device.h"

namespace paint16 {
namespace {

struct KeyCase {
  SDL_Keycode key;
  Uint16 mod;
  KeyPress expected;
};

TEST(WindowKeys, KeyDownGivesThePcCodes) {
  constexpr auto ch = KeyPress::kChar;
  constexpr auto ext = KeyPress::kExtended;
  const KeyCase cases[] = {
      {SDLK_RETURN, KMOD_NONE, {ch, 13}},    {SDLK_KP_ENTER, KMOD_NUM, {ch, 13}},
      {SDLK_BACKSPACE, KMOD_NONE, {ch, 8}},  {SDLK_TAB, KMOD_LSHIFT, {ch, 9}},
      {SDLK_ESCAPE, KMOD_NONE, {ch, 27}},    {SDLK_a, KMOD_LCTRL, {ch, 1}},
      {SDLK_z, KMOD_RCTRL | KMOD_SHIFT, {ch, 26}},
      {SDLK_F1, KMOD_NONE, {ext, 59}},       {SDLK_F10, KMOD_NONE, {ext, 68}},
      {SDLK_F11, KMOD_NONE, {ext, 133}},     {SDLK_F12, KMOD_NONE, {ext, 134}},
      {SDLK_HOME, KMOD_NONE, {ext, 71}},     {SDLK_UP, KMOD_NONE, {ext, 72}},
      {SDLK_PAGEUP, KMOD_NONE, {ext, 73}},   {SDLK_LEFT, KMOD_NONE, {ext, 75}},
      {SDLK_RIGHT, KMOD_NONE, {ext, 77}},    {SDLK_END, KMOD_NONE, {ext, 79}},
      {SDLK_DOWN, KMOD_NONE, {ext, 80}},     {SDLK_PAGEDOWN, KMOD_NONE, {ext, 81}},
      {SDLK_INSERT, KMOD_NONE, {ext, 82}},   {SDLK_DELETE, KMOD_NUM, {ext, 83}},
      // The keypad is a set of cursor keys with Num Lock off, digits (text) with it on.
      {SDLK_KP_7, KMOD_NONE, {ext, 71}},     {SDLK_KP_PERIOD, KMOD_NONE, {ext, 83}},
      {SDLK_KP_7, KMOD_NUM, {}},
      // Letters, digits and shifted keys come as text, never from the key itself.
      {SDLK_a, KMOD_NONE, {}},               {SDLK_a, KMOD_LSHIFT, {}},
      {SDLK_1, KMOD_NONE, {}},
      // Ctrl+Alt is AltGr on some systems.
      {SDLK_q, KMOD_LCTRL | KMOD_RALT, {}},
      {SDLK_LSHIFT, KMOD_LSHIFT, {}},        {SDLK_LCTRL, KMOD_LCTRL, {}},
      {SDLK_F13, KMOD_NONE, {}},
  };
  for (const KeyCase& c : cases) {
    const KeyPress got = key_press_for(c.key, c.mod);
    EXPECT_EQ(got, c.expected) << SDL_GetKeyName(c.key) << " mod " << c.mod << ": kind " << got.kind
                               << " code " << got.code;
  }
}

TEST(WindowKeys, TextGivesLatin1CodesOnly) {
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
      {"\xC3", {}},                           // cut short
      {"\x80q", {'q'}},                       // stray continuation byte
  };
  for (const auto& c : cases) EXPECT_EQ(latin1_codes(c.utf8), c.expected) << c.utf8;
}

TEST(WindowGeometry, LetterboxUsesTheLargestWholeFactorCentred) {
  const struct {
    int w, h;
    Letterbox expected;
  } cases[] = {
      {640, 480, {0, 0, 1}},
      {1280, 960, {0, 0, 2}},
      {1279, 960, {319, 240, 1}},    // one pixel short of twice: scale 1, centred
      {1920, 1080, {320, 60, 2}},    // bars on all sides
      {1300, 1400, {10, 220, 2}},    // tall: wide bars above and below
      {600, 400, {-20, -40, 1}},     // smaller than the screen: centred and cut
  };
  for (const auto& c : cases) {
    const Letterbox box = letterbox(c.w, c.h);
    EXPECT_EQ(box.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(box.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(box.scale, c.expected.scale) << c.w << "x" << c.h;
  }
  EXPECT_EQ(fitting_scale(3840, 2160), 4);
  EXPECT_EQ(fitting_scale(100, 100), 1);
}

TEST(WindowGeometry, PointerMapsBackToScreenPixelsClamped) {
  const Letterbox box{320, 60, 3};  // a 2560x1560 drawable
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

}  // namespace
}  // namespace paint16
