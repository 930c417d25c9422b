// The browser's keyboard as the PC keyboard reports it: a KeyboardEvent's
// key name and modifiers turned into the codes the window device gives.
// Plain data in and out, so the table is tested without a browser.
#pragma once

#include <string_view>

namespace paint16 {

// What one key-down gives the program: nothing, a character code, or 0
// followed by a scan code.
struct WebKeyPress {
  enum Kind { kNone, kChar, kExtended } kind = kNone;
  int code = 0;
  friend bool operator==(const WebKeyPress&, const WebKeyPress&) = default;
};

// The fields of a KeyboardEvent that decide its code.
struct WebKeyEvent {
  std::string_view key;   // KeyboardEvent.key: "a", "Enter", "F1", "Home", ...
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Numpad7", ...
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool num_lock = true;   // getModifierState("NumLock")
};

// The code of a key-down: Enter, Backspace, Tab, Escape, Ctrl+letter, the
// function and cursor keys (the keypad ones with Num Lock off), and the
// printable Latin-1 characters.
WebKeyPress web_key_press(const WebKeyEvent& event);

// True for a key-down that toggles full screen (Alt+Enter), as in the window.
bool is_fullscreen_toggle(const WebKeyEvent& event);

}  // namespace paint16
