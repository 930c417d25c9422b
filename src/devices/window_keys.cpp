/*
 * Turns key presses into key codes, undo or redo requests, or a made-up mouse click on a menu
 * entry. take_shortcut declines while the program reads keys, which leaves Ctrl+letter to
 * key_press_for as a code; otherwise it claims the edit and menu keys. A menu key starts a
 * MenuClick, the one thing here that keeps state between calls: two calls of next give the press
 * and release, and later ones pass the real pointer through.
 */
#include "devices/window_keys.h"

#include <array>

#include "base/layout.h"

namespace paint16 {
namespace {

struct ScanCode {
  Key key;
  int code;
};

// Looked up whatever the modifiers, so Shift+F1 gives 59 just as F1 does. F11 and F12 do not
// continue the run that ends at 68.
constexpr std::array kExtendedKeys{
    ScanCode{Key::kF1, 59},    ScanCode{Key::kF2, 60},     ScanCode{Key::kF3, 61},
    ScanCode{Key::kF4, 62},    ScanCode{Key::kF5, 63},     ScanCode{Key::kF6, 64},
    ScanCode{Key::kF7, 65},    ScanCode{Key::kF8, 66},     ScanCode{Key::kF9, 67},
    ScanCode{Key::kF10, 68},   ScanCode{Key::kF11, 133},   ScanCode{Key::kF12, 134},
    ScanCode{Key::kHome, 71},  ScanCode{Key::kUp, 72},     ScanCode{Key::kPageUp, 73},
    ScanCode{Key::kLeft, 75},  ScanCode{Key::kRight, 77},  ScanCode{Key::kEnd, 79},
    ScanCode{Key::kDown, 80},  ScanCode{Key::kPageDown, 81}, ScanCode{Key::kInsert, 82},
    ScanCode{Key::kDelete, 83},
};

// With Num Lock off the keypad is a second set of cursor keys, as on a PC.
constexpr std::array kKeypadCursorKeys{
    ScanCode{Key::kKeypad7, 71}, ScanCode{Key::kKeypad8, 72}, ScanCode{Key::kKeypad9, 73},
    ScanCode{Key::kKeypad4, 75}, ScanCode{Key::kKeypad6, 77}, ScanCode{Key::kKeypad1, 79},
    ScanCode{Key::kKeypad2, 80}, ScanCode{Key::kKeypad3, 81}, ScanCode{Key::kKeypad0, 82},
    ScanCode{Key::kKeypadPeriod, 83},
};

// A key missing from the table gives the default KeyPress, of kind kNone, which lets the caller go
// on to another table.
template <std::size_t N>
KeyPress find_extended(const std::array<ScanCode, N>& table, Key key) {
  for (const ScanCode& entry : table) {
    if (entry.key == key) return {KeyPress::kExtended, entry.code};
  }
  return {};
}

// Ctrl+Alt is AltGr on some systems: its characters come as text.
bool ctrl_letter(const KeyDown& down, char letter) {
  return down.key == Key::kLetter && down.letter == letter && down.ctrl && !down.alt;
}

}  // namespace

KeyPress key_press_for(const KeyDown& down) {
  switch (down.key) {
    case Key::kReturn:
    case Key::kKeypadEnter: return {KeyPress::kChar, 13};
    case Key::kBackspace: return {KeyPress::kChar, 8};
    case Key::kTab: return {KeyPress::kChar, 9};
    case Key::kEscape: return {KeyPress::kChar, 27};
    case Key::kLetter:
      // Ctrl+A gives 1 and Ctrl+S gives 's' - 'a' + 1 = 19.
      if (down.ctrl && !down.alt && down.letter >= 'a' && down.letter <= 'z') {
        return {KeyPress::kChar, down.letter - 'a' + 1};
      }
      return {};
    default: break;
  }
  if (KeyPress press = find_extended(kExtendedKeys, down.key); press.kind != KeyPress::kNone) return press;
  if (!down.num_lock) return find_extended(kKeypadCursorKeys, down.key);
  return {};
}

Request edit_request_for(const KeyDown& down) {
  if (ctrl_letter(down, 'z')) return down.shift ? Request::kRedo : Request::kUndo;
  if (ctrl_letter(down, 'y')) return Request::kRedo;
  return Request::kNone;
}

// key_press_for ignores Alt and gives 13 for this same press, so this must be tested first if
// Enter is not to reach the program too.
bool toggles_fullscreen(const KeyDown& down) {
  return (down.key == Key::kReturn || down.key == Key::kKeypadEnter) && down.alt;
}

MenuKey menu_key_for(const KeyDown& down) {
  if (down.shift) return MenuKey::kNone;
  if (ctrl_letter(down, 's')) return MenuKey::kSave;
  if (ctrl_letter(down, 'o')) return MenuKey::kLoad;
  return MenuKey::kNone;
}

// A second menu key before the release is read is dropped, so one click cannot cut another short.
void MenuClick::start(MenuKey key) {
  if (key == MenuKey::kNone || pending()) return;
  const Rect& entry = key == MenuKey::kSave ? kSaveEntry : kLoadEntry;
  at_ = MouseSample{1, (entry.x1 + entry.x2) / 2, (entry.y1 + entry.y2) / 2};
  step_ = Step::kPress;
}

// The release repeats at_ rather than the pointer's place, so both halves land on the same entry
// even if the mouse moves between the reads.
MouseSample MenuClick::next(const MouseSample& pointer) {
  switch (step_) {
    case Step::kPress:
      step_ = Step::kRelease;
      return at_;
    case Step::kRelease:
      step_ = Step::kNone;
      return MouseSample{0, at_.x, at_.y};
    case Step::kNone: break;
  }
  return pointer;
}

bool take_shortcut(const KeyDown& down, bool reading_keys, bool waiting, int buttons, Request* request,
                   MenuClick* menu_click) {
  if (reading_keys) return false;
  if (const Request asked = edit_request_for(down); asked != Request::kNone) {
    // The first request stands until it is taken; a later key is used up without replacing it.
    if (waiting && *request == Request::kNone) *request = asked;
    return true;
  }
  if (const MenuKey menu = menu_key_for(down); menu != MenuKey::kNone) {
    if (waiting && *request == Request::kNone && buttons == 0) menu_click->start(menu);
    return true;
  }
  return false;
}

}  // namespace paint16
