#include "devices/web_keys.h"

#include <array>
#include <vector>

#include "devices/utf8.h"

namespace paint16 {
namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// KeyboardEvent.key names of the keys the window names.
constexpr std::array kNamedKeys{
    NamedKey{"Enter", Key::kReturn},      NamedKey{"Backspace", Key::kBackspace},
    NamedKey{"Tab", Key::kTab},           NamedKey{"Escape", Key::kEscape},
    NamedKey{"F1", Key::kF1},             NamedKey{"F2", Key::kF2},
    NamedKey{"F3", Key::kF3},             NamedKey{"F4", Key::kF4},
    NamedKey{"F5", Key::kF5},             NamedKey{"F6", Key::kF6},
    NamedKey{"F7", Key::kF7},             NamedKey{"F8", Key::kF8},
    NamedKey{"F9", Key::kF9},             NamedKey{"F10", Key::kF10},
    NamedKey{"F11", Key::kF11},           NamedKey{"F12", Key::kF12},
    NamedKey{"Home", Key::kHome},         NamedKey{"ArrowUp", Key::kUp},
    NamedKey{"PageUp", Key::kPageUp},     NamedKey{"ArrowLeft", Key::kLeft},
    NamedKey{"ArrowRight", Key::kRight},  NamedKey{"End", Key::kEnd},
    NamedKey{"ArrowDown", Key::kDown},    NamedKey{"PageDown", Key::kPageDown},
    NamedKey{"Insert", Key::kInsert},     NamedKey{"Delete", Key::kDelete},
};

// KeyboardEvent.code names of the keypad, which the window names by the key
// whatever Num Lock makes it type.
constexpr std::array kKeypadKeys{
    NamedKey{"Numpad0", Key::kKeypad0}, NamedKey{"Numpad1", Key::kKeypad1},
    NamedKey{"Numpad2", Key::kKeypad2}, NamedKey{"Numpad3", Key::kKeypad3},
    NamedKey{"Numpad4", Key::kKeypad4}, NamedKey{"Numpad5", Key::kKeypad5},
    NamedKey{"Numpad6", Key::kKeypad6}, NamedKey{"Numpad7", Key::kKeypad7},
    NamedKey{"Numpad8", Key::kKeypad8}, NamedKey{"Numpad9", Key::kKeypad9},
    NamedKey{"NumpadDecimal", Key::kKeypadPeriod}, NamedKey{"NumpadEnter", Key::kKeypadEnter},
};

template <std::size_t N>
Key find_key(const std::array<NamedKey, N>& table, std::string_view name) {
  for (const NamedKey& entry : table) {
    if (entry.name == name) return entry.key;
  }
  return Key::kOther;
}

// Under X11, Ctrl turns these characters into control codes, which the
// window's text input drops; the other characters still arrive as typed.
bool becomes_control_code(int c) {
  return (c >= '@' && c < 0x7F) || c == ' ' || (c >= '2' && c <= '8') || c == '/';
}

}  // namespace

KeyDown key_down_for(const WebKeyEvent& event) {
  KeyDown down;
  down.shift = event.shift;
  down.ctrl = event.ctrl;
  down.alt = event.alt;
  down.num_lock = event.num_lock;
  down.key = find_key(kKeypadKeys, event.code);
  if (down.key == Key::kOther) down.key = find_key(kNamedKeys, event.key);
  if (down.key == Key::kOther && event.key.size() == 1) {
    const char c = event.key[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      down.key = Key::kLetter;
      down.letter = static_cast<char>(c | 0x20);
    }
  }
  return down;
}

int typed_character(const WebKeyEvent& event) {
  // A key's name is its character, or a word for a key that types none;
  // a word gives several codes.
  const std::vector<int> codes = latin1_codes(event.key);
  if (event.meta || codes.size() != 1) return -1;
  // Ctrl+Alt is AltGr on some systems: its characters are typed as they are.
  if (event.ctrl && !event.alt && becomes_control_code(codes[0])) return -1;
  return codes[0];
}

}  // namespace paint16
