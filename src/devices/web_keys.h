// The browser's keyboard as the window sees it: a KeyboardEvent's key name,
// code and modifiers turned into the window's KeyDown, whose tables give the
// key codes and the undo and redo requests, and into the character the
// window's text input would bring. Plain data, tested without a browser.
#pragma once

#include <string_view>

#include "devices/window_keys.h"

namespace paint16 {

// The fields of a KeyboardEvent that decide what it gives.
struct WebKeyEvent {
  std::string_view key;   // KeyboardEvent.key: "a", "Enter", "F1", "Home", ...
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Numpad7", ...
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool num_lock = true;   // getModifierState("NumLock")
};

// The key as the window names it, with its modifiers.
KeyDown key_down_for(const WebKeyEvent& event);

// The Latin-1 code of the printable character the key types, as the
// window's text input brings it; -1 when it types none.
int typed_character(const WebKeyEvent& event);

}  // namespace paint16
