#include <gtest/gtest.h>

#include <string>

#include "platform/web_keys.h"
#include "platform/window_device.h"

namespace paint16 {
namespace {

constexpr auto ch = WebKeyPress::kChar;
constexpr auto ext = WebKeyPress::kExtended;

struct Mods {
  bool ctrl = false, alt = false, meta = false, num_lock = true;
};

WebKeyPress press(std::string_view key, std::string_view code, Mods m = {}) {
  return web_key_press(WebKeyEvent{key, code, m.ctrl, m.alt, m.meta, m.num_lock});
}

// Keys whose code the window takes from the key itself: the browser's
// names must give what the window gives for the same key.
TEST(WebKeys, NamedKeysGiveTheWindowsCodes) {
  const Mods none{};
  const Mods ctrl{.ctrl = true};
  const Mods shift_free_numlock_off{.num_lock = false};
  const struct {
    std::string_view key, code;
    Mods mods;
    SDL_Keycode sdl_key;
    Uint16 sdl_mod;
  } cases[] = {
      {"Enter", "Enter", none, SDLK_RETURN, KMOD_NUM},
      {"Enter", "NumpadEnter", none, SDLK_KP_ENTER, KMOD_NUM},
      {"Enter", "Enter", ctrl, SDLK_RETURN, KMOD_LCTRL},
      {"Backspace", "Backspace", none, SDLK_BACKSPACE, KMOD_NONE},
      {"Tab", "Tab", none, SDLK_TAB, KMOD_LSHIFT},
      {"Escape", "Escape", none, SDLK_ESCAPE, KMOD_NONE},
      {"a", "KeyA", ctrl, SDLK_a, KMOD_LCTRL},
      {"Z", "KeyZ", ctrl, SDLK_z, KMOD_RCTRL | KMOD_SHIFT},
      {"m", "KeyM", ctrl, SDLK_m, KMOD_LCTRL},
      {"F1", "F1", none, SDLK_F1, KMOD_NONE},
      {"F5", "F5", none, SDLK_F5, KMOD_NONE},
      {"F10", "F10", none, SDLK_F10, KMOD_NONE},
      {"F11", "F11", none, SDLK_F11, KMOD_NONE},
      {"F12", "F12", none, SDLK_F12, KMOD_NONE},
      {"Home", "Home", none, SDLK_HOME, KMOD_NONE},
      {"ArrowUp", "ArrowUp", none, SDLK_UP, KMOD_NONE},
      {"PageUp", "PageUp", none, SDLK_PAGEUP, KMOD_NONE},
      {"ArrowLeft", "ArrowLeft", none, SDLK_LEFT, KMOD_NONE},
      {"ArrowRight", "ArrowRight", none, SDLK_RIGHT, KMOD_NONE},
      {"End", "End", none, SDLK_END, KMOD_NONE},
      {"ArrowDown", "ArrowDown", none, SDLK_DOWN, KMOD_NONE},
      {"PageDown", "PageDown", none, SDLK_PAGEDOWN, KMOD_NONE},
      {"Insert", "Insert", none, SDLK_INSERT, KMOD_NONE},
      {"Delete", "Delete", none, SDLK_DELETE, KMOD_NUM},
      // The keypad with Num Lock off is a second set of cursor keys.
      {"Home", "Numpad7", shift_free_numlock_off, SDLK_KP_7, KMOD_NONE},
      {"Delete", "NumpadDecimal", shift_free_numlock_off, SDLK_KP_PERIOD, KMOD_NONE},
      {"Insert", "Numpad0", shift_free_numlock_off, SDLK_KP_0, KMOD_NONE},
      // Shift on the keypad with Num Lock on: the browser says Home, the window has no code.
      {"Home", "Numpad7", none, SDLK_KP_7, KMOD_NUM | KMOD_LSHIFT},
      {"Clear", "Numpad5", shift_free_numlock_off, SDLK_KP_5, KMOD_NONE},
      {"Shift", "ShiftLeft", none, SDLK_LSHIFT, KMOD_LSHIFT},
      {"Control", "ControlLeft", ctrl, SDLK_LCTRL, KMOD_LCTRL},
      {"F13", "F13", none, SDLK_F13, KMOD_NONE},
      // Ctrl+Alt is AltGr on some systems: no control code.
      {"q", "KeyQ", Mods{.ctrl = true, .alt = true}, SDLK_q, KMOD_LCTRL | KMOD_RALT},
  };
  for (const auto& c : cases) {
    const KeyPress window = key_press_for(c.sdl_key, c.sdl_mod);
    const WebKeyPress web = press(c.key, c.code, c.mods);
    // Where the window gives no code for the key, a character comes as text
    // instead; only named keys are compared here.
    if (window.kind == KeyPress::kNone) {
      EXPECT_NE(web.kind, ext) << c.key << " " << c.code;
      if (web.kind == ch) EXPECT_GE(web.code, 32) << c.key << " " << c.code;
      continue;
    }
    EXPECT_EQ(static_cast<int>(web.kind), static_cast<int>(window.kind)) << c.key << " " << c.code;
    EXPECT_EQ(web.code, window.code) << c.key << " " << c.code;
  }
}

TEST(WebKeys, CharactersGiveTheirLatin1Codes) {
  const struct {
    std::string_view key, code;
    Mods mods;
    WebKeyPress expected;
  } cases[] = {
      {"a", "KeyA", {}, {ch, 'a'}},
      {"A", "KeyA", {}, {ch, 'A'}},
      {" ", "Space", {}, {ch, ' '}},
      {"~", "Backquote", {}, {ch, '~'}},
      {"7", "Numpad7", {}, {ch, '7'}},
      {"\xC3\xA9", "Digit2", {}, {ch, 0xE9}},            // é
      {"\xC2\xA0", "Space", {}, {ch, 0xA0}},              // no-break space
      {"\xE2\x82\xAC", "KeyE", {.ctrl = true, .alt = true}, {}},  // € is outside Latin-1
      {"@", "KeyQ", {.ctrl = true, .alt = true}, {ch, '@'}},  // AltGr
      {"\xF0\x9F\x98\x80", "", {}, {}},                   // an emoji
      {"Dead", "BracketLeft", {}, {}},
      {"Unidentified", "", {}, {}},
      {"q", "KeyQ", {.alt = true}, {ch, 'q'}},
      {"a", "KeyA", {.meta = true}, {}},                  // the system's shortcuts
      // Ctrl with a key that X11 turns into a control code gives nothing;
      // other characters are still typed.
      {"[", "BracketLeft", {.ctrl = true}, {}},
      {" ", "Space", {.ctrl = true}, {}},
      {"2", "Digit2", {.ctrl = true}, {}},
      {"/", "Slash", {.ctrl = true}, {}},
      {"1", "Digit1", {.ctrl = true}, {ch, '1'}},
      {"9", "Digit9", {.ctrl = true}, {ch, '9'}},
      {"!", "Digit1", {.ctrl = true}, {ch, '!'}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(press(c.key, c.code, c.mods), c.expected) << c.key << " " << c.code;
  }
}

TEST(WebKeys, AltEnterTogglesFullScreen) {
  EXPECT_TRUE(is_fullscreen_toggle({"Enter", "Enter", false, true, false, true}));
  EXPECT_TRUE(is_fullscreen_toggle({"Enter", "NumpadEnter", false, true, false, true}));
  EXPECT_FALSE(is_fullscreen_toggle({"Enter", "Enter", true, false, false, true}));
  EXPECT_FALSE(is_fullscreen_toggle({"a", "KeyA", false, true, false, true}));
}

}  // namespace
}  // namespace paint16
