// The browser's key table: KeyboardEvent names give the window's keys, and
// so its codes, undo and redo keys and characters.
#include <gtest/gtest.h>

#include <string>

#include "devices/web_keys.h"

namespace paint16 {
namespace {

constexpr auto ch = KeyPress::kChar;
constexpr auto ext = KeyPress::kExtended;

struct Mods {
  bool shift = false, ctrl = false, alt = false, meta = false, num_lock = true;
};

WebKeyEvent event(std::string_view key, std::string_view code, Mods m = {}) {
  return WebKeyEvent{key, code, m.shift, m.ctrl, m.alt, m.meta, m.num_lock};
}

TEST(WebKeys, KeysGiveTheWindowsCodes) {
  const Mods ctrl{.ctrl = true};
  const Mods numlock_off{.num_lock = false};
  const struct {
    std::string_view key, code;
    Mods mods;
    KeyPress expected;
  } cases[] = {
      {"Enter", "Enter", {}, {ch, 13}},
      {"Enter", "NumpadEnter", {}, {ch, 13}},
      {"Enter", "Enter", ctrl, {ch, 13}},
      {"Backspace", "Backspace", {}, {ch, 8}},
      {"Tab", "Tab", {.shift = true}, {ch, 9}},
      {"Escape", "Escape", {}, {ch, 27}},
      {"a", "KeyA", ctrl, {ch, 1}},
      {"Z", "KeyZ", {.shift = true, .ctrl = true}, {ch, 26}},
      {"m", "KeyM", ctrl, {ch, 13}},
      {"F1", "F1", {}, {ext, 59}},
      {"F5", "F5", {}, {ext, 63}},
      {"F10", "F10", {}, {ext, 68}},
      {"F11", "F11", {}, {ext, 133}},
      {"F12", "F12", {}, {ext, 134}},
      {"Home", "Home", {}, {ext, 71}},
      {"ArrowUp", "ArrowUp", {}, {ext, 72}},
      {"PageUp", "PageUp", {}, {ext, 73}},
      {"ArrowLeft", "ArrowLeft", {}, {ext, 75}},
      {"ArrowRight", "ArrowRight", {}, {ext, 77}},
      {"End", "End", {}, {ext, 79}},
      {"ArrowDown", "ArrowDown", {}, {ext, 80}},
      {"PageDown", "PageDown", {}, {ext, 81}},
      {"Insert", "Insert", {}, {ext, 82}},
      {"Delete", "Delete", {}, {ext, 83}},
      // The keypad is a second set of cursor keys with Num Lock off...
      {"Home", "Numpad7", numlock_off, {ext, 71}},
      {"Delete", "NumpadDecimal", numlock_off, {ext, 83}},
      {"Insert", "Numpad0", numlock_off, {ext, 82}},
      // ... and types digits with it on, shifted ones too, as the window has it.
      {"7", "Numpad7", {}, {}},
      {"Home", "Numpad7", {.shift = true}, {}},
      {"Clear", "Numpad5", numlock_off, {}},
      // Letters come as text; modifiers alone give nothing.
      {"a", "KeyA", {}, {}},
      {"A", "KeyA", {.shift = true}, {}},
      {"Shift", "ShiftLeft", {.shift = true}, {}},
      {"Control", "ControlLeft", ctrl, {}},
      {"F13", "F13", {}, {}},
      // Ctrl+Alt is AltGr on some systems.
      {"q", "KeyQ", {.ctrl = true, .alt = true}, {}},
  };
  for (const auto& c : cases) {
    const KeyPress got = key_press_for(key_down_for(event(c.key, c.code, c.mods)));
    EXPECT_EQ(got, c.expected) << c.key << " " << c.code << ": kind " << got.kind << " code " << got.code;
  }
}

TEST(WebKeys, UndoRedoAndFullScreenKeysAreTheWindows) {
  const struct {
    std::string_view key, code;
    Mods mods;
    Request request;
    bool fullscreen;
  } cases[] = {
      {"z", "KeyZ", {.ctrl = true}, Request::kUndo, false},
      {"Z", "KeyZ", {.shift = true, .ctrl = true}, Request::kRedo, false},
      {"y", "KeyY", {.ctrl = true}, Request::kRedo, false},
      {"z", "KeyZ", {}, Request::kNone, false},
      {"z", "KeyZ", {.ctrl = true, .alt = true}, Request::kNone, false},
      {"Enter", "Enter", {.alt = true}, Request::kNone, true},
      {"Enter", "NumpadEnter", {.alt = true}, Request::kNone, true},
      {"Enter", "Enter", {.ctrl = true}, Request::kNone, false},
  };
  for (const auto& c : cases) {
    const KeyDown down = key_down_for(event(c.key, c.code, c.mods));
    EXPECT_EQ(edit_request_for(down), c.request) << c.key;
    EXPECT_EQ(toggles_fullscreen(down), c.fullscreen) << c.key;
  }
}

TEST(WebKeys, CharactersGiveTheirLatin1Codes) {
  const struct {
    std::string_view key, code;
    Mods mods;
    int expected;
  } cases[] = {
      {"a", "KeyA", {}, 'a'},
      {"A", "KeyA", {.shift = true}, 'A'},
      {" ", "Space", {}, ' '},
      {"~", "Backquote", {.shift = true}, '~'},
      {"7", "Numpad7", {}, '7'},
      {"\xC3\xA9", "Digit2", {}, 0xE9},                     // é
      {"\xC2\xA0", "Space", {}, 0xA0},                      // no-break space
      {"\xE2\x82\xAC", "KeyE", {.ctrl = true, .alt = true}, -1},  // € is outside Latin-1
      {"@", "KeyQ", {.ctrl = true, .alt = true}, '@'},      // AltGr
      {"\xF0\x9F\x98\x80", "", {}, -1},                     // an emoji
      {"q", "KeyQ", {.alt = true}, 'q'},
      {"a", "KeyA", {.meta = true}, -1},                    // the system's shortcuts
      // Words name keys that type nothing.
      {"Enter", "Enter", {}, -1},
      {"F1", "F1", {}, -1},
      {"Home", "Numpad7", {.shift = true}, -1},
      {"Dead", "BracketLeft", {}, -1},
      {"Unidentified", "", {}, -1},
      // Ctrl with a key that X11 turns into a control code types nothing;
      // other characters are still typed.
      {"a", "KeyA", {.ctrl = true}, -1},
      {"[", "BracketLeft", {.ctrl = true}, -1},
      {" ", "Space", {.ctrl = true}, -1},
      {"2", "Digit2", {.ctrl = true}, -1},
      {"/", "Slash", {.ctrl = true}, -1},
      {"1", "Digit1", {.ctrl = true}, '1'},
      {"9", "Digit9", {.ctrl = true}, '9'},
      {"!", "Digit1", {.shift = true, .ctrl = true}, '!'},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_character(event(c.key, c.code, c.mods)), c.expected) << c.key;
}

}  // namespace
}  // namespace paint16
