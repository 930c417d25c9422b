/*
 * Turns text into printable ASCII for a message: name_for_message passes a short plain name
 * through and hands any other to quoted, which escapes it byte by byte.
 */
#include "base/quoted_text.h"

#include <cstdio>

namespace paint16 {

namespace {

constexpr std::size_t kQuoteBytes = 32;
// The longest name shown as it is.
constexpr std::size_t kPlainNameBytes = 200;

bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '\\'; }

}  // namespace

std::string quoted(std::string_view text) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size() && i < kQuoteBytes; ++i) {
    // As a plain char, a byte such as 0xE9 may be negative and would reach %02X sign-extended.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_plain(c)) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  out += '\'';
  if (text.size() > kQuoteBytes) out += "...";
  return out;
}

std::string name_for_message(std::string_view name) {
  // An empty name counts as not plain, so it shows as ''.
  bool plain = !name.empty() && name.size() <= kPlainNameBytes;
  for (const char c : name) plain = plain && is_plain(static_cast<unsigned char>(c));
  return plain ? std::string(name) : quoted(name);
}

}  // namespace paint16
