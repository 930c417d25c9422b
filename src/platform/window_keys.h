// What a key press in the window gives the program, as a PC keyboard reports
// it. The window device names the key; these tables, free of SDL, turn it into
// key codes and undo or redo requests.
#pragma once

#include "platform/device.h"

namespace paint16 {

// The keys that give a code of their own whatever text they type.
enum class Key {
  kOther, kLetter, kReturn, kKeypadEnter, kBackspace, kTab, kEscape,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert, kDelete,
  kKeypad0, kKeypad1, kKeypad2, kKeypad3, kKeypad4, kKeypad5, kKeypad6, kKeypad7, kKeypad8,
  kKeypad9, kKeypadPeriod,
};

struct KeyDown {
  Key key = Key::kOther;
  char letter = 0;  // 'a'..'z' when key is kLetter
  bool shift = false, ctrl = false, alt = false, num_lock = false;
};

// What one key press gives the program: nothing, a character code, or 0
// followed by a scan code.
struct KeyPress {
  enum Kind { kNone, kChar, kExtended } kind = kNone;
  int code = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The code of a key press: Enter, Backspace, Tab, Escape, Ctrl+letter, the
// function and cursor keys. Characters come from text input instead.
KeyPress key_press_for(const KeyDown& down);

// Ctrl+Z asks to undo, Ctrl+Y and Ctrl+Shift+Z to redo; any other key asks nothing.
Request edit_request_for(const KeyDown& down);

// Alt+Enter switches between the window and full screen.
bool toggles_fullscreen(const KeyDown& down);

}  // namespace paint16
