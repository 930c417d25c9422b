#include "platform/web_keys.h"

#include <array>

namespace paint16 {
namespace {

struct NamedKey {
  std::string_view key;
  int scan_code;
};

constexpr std::array kExtendedKeys{
    NamedKey{"F1", 59},        NamedKey{"F2", 60},       NamedKey{"F3", 61},
    NamedKey{"F4", 62},        NamedKey{"F5", 63},       NamedKey{"F6", 64},
    NamedKey{"F7", 65},        NamedKey{"F8", 66},       NamedKey{"F9", 67},
    NamedKey{"F10", 68},       NamedKey{"F11", 133},     NamedKey{"F12", 134},
    NamedKey{"Home", 71},      NamedKey{"ArrowUp", 72},  NamedKey{"PageUp", 73},
    NamedKey{"ArrowLeft", 75}, NamedKey{"ArrowRight", 77}, NamedKey{"End", 79},
    NamedKey{"ArrowDown", 80}, NamedKey{"PageDown", 81}, NamedKey{"Insert", 82},
    NamedKey{"Delete", 83},
};

constexpr std::array kControlKeys{
    NamedKey{"Enter", 13}, NamedKey{"Backspace", 8}, NamedKey{"Tab", 9}, NamedKey{"Escape", 27},
};

int find_code(std::string_view key, const auto& table) {
  for (const NamedKey& entry : table) {
    if (entry.key == key) return entry.scan_code;
  }
  return -1;
}

// The one code point of a key name that is a single character; -1 otherwise.
int single_code_point(std::string_view s) {
  if (s.empty()) return -1;
  const auto lead = static_cast<unsigned char>(s[0]);
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || s.size() != length) return -1;
  int code_point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[k]);
    if ((next & 0xC0) != 0x80) return -1;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return code_point;
}

bool is_printable_latin1(int c) { return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF); }

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Under X11, Ctrl turns these characters into control codes, which the
// window drops as no text; the other characters still arrive as typed.
bool becomes_control_code(int c) { return (c >= '@' && c < 0x7F) || c == ' ' || (c >= '2' && c <= '8') || c == '/'; }

}  // namespace

WebKeyPress web_key_press(const WebKeyEvent& event) {
  if (const int code = find_code(event.key, kControlKeys); code >= 0) return {WebKeyPress::kChar, code};
  const int c = single_code_point(event.key);
  // Ctrl+Alt is AltGr on some systems: its characters come as text.
  const bool ctrl = event.ctrl && !event.alt;
  if (ctrl && c >= 0 && is_letter(c)) return {WebKeyPress::kChar, (c | 0x20) - 'a' + 1};
  // With Num Lock on the keypad types digits; shifted, the browser names
  // them as cursor keys, which the window does not.
  const bool keypad = event.code.substr(0, 6) == "Numpad";
  if (const int scan = find_code(event.key, kExtendedKeys); scan >= 0) {
    if (keypad && event.num_lock) return {};
    return {WebKeyPress::kExtended, scan};
  }
  if (event.meta || c < 0 || !is_printable_latin1(c)) return {};
  if (ctrl && becomes_control_code(c)) return {};
  return {WebKeyPress::kChar, c};
}

bool is_fullscreen_toggle(const WebKeyEvent& event) { return event.alt && event.key == "Enter"; }

}  // namespace paint16
