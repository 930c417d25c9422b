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

// Ctrl+S is Save and Ctrl+O is Load while the main loop waits for a press;
// any other key names no menu entry.
enum class MenuKey { kNone, kSave, kLoad };
MenuKey menu_key_for(const KeyDown& down);

// The click a menu key makes on its entry: the reads that follow give its
// press, then its release, then the pointer as it is. A recording holds it
// as the mouse lines of a click, so it replays anywhere.
class MenuClick {
 public:
  // Starts a click on the entry of `key`, unless one is under way.
  void start(MenuKey key);
  // Its press or its release has yet to be read.
  bool pending() const { return step_ != Step::kNone; }
  // Its press has yet to be read: input waits until it is.
  bool pressing() const { return step_ == Step::kPress; }
  // What the next read gives.
  MouseSample next(const MouseSample& pointer);

 private:
  enum class Step { kNone, kPress, kRelease } step_ = Step::kNone;
  MouseSample at_;
};

// Undo, redo, Save and Load from the keyboard. While the program reads keys
// they are key codes: false. Otherwise true, and the key is used up: while
// the main loop waits for a press with no request pending, it sets *request
// or, with the buttons up, starts *menu_click; while a tool reads the mouse
// it does nothing.
bool take_shortcut(const KeyDown& down, bool reading_keys, bool waiting, int buttons, Request* request,
                   MenuClick* menu_click);

}  // namespace paint16
