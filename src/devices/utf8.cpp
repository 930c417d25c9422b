#include "devices/utf8.h"

namespace paint16 {
namespace {

bool printable_latin1(unsigned code) { return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF); }

// The length of the sequence a lead byte starts, 0 for a byte that starts none.
int sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

}  // namespace

std::vector<int> latin1_codes(std::string_view utf8) {
  std::vector<int> codes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = sequence_length(lead);
    if (length == 0 || i + length > utf8.size()) {
      ++i;  // a stray byte is no character
      continue;
    }
    unsigned code_point = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    if (!valid) {
      ++i;
      continue;
    }
    i += length;
    // Overlong forms of ASCII would decode into range: only the shortest form counts.
    const bool shortest = length == 1 || (length == 2 && code_point >= 0x80);
    if (printable_latin1(code_point) && shortest) codes.push_back(static_cast<int>(code_point));
  }
  return codes;
}

std::string utf8_from_latin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (const char c : latin1) {
    const auto code = static_cast<unsigned char>(c);
    if (!printable_latin1(code)) {
      out += '?';
    } else if (code < 0x80) {
      out += static_cast<char>(code);
    } else {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace paint16
