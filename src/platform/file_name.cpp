#include "platform/file_name.h"

namespace paint16 {

std::string file_name_for(std::string_view name) {
  std::string out;
  out.reserve(name.size() * 2);
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> name_for_file(std::string_view file_name) {
  std::string name;
  name.reserve(file_name.size());
  bool beyond_latin1 = false;
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    const auto lead = static_cast<unsigned char>(file_name[i]);
    if (lead < 0x80) {
      name += static_cast<char>(lead);
      continue;
    }
    // Latin-1 above ASCII is two bytes, C2 or C3 and a continuation byte;
    // other leads start longer forms (beyond Latin-1) or are no UTF-8 at all.
    const int length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool well_formed = length > 0 && i + length <= file_name.size();
    for (int k = 1; well_formed && k < length; ++k) {
      well_formed = (static_cast<unsigned char>(file_name[i + k]) & 0xC0) == 0x80;
    }
    // C0 and C1 lead only overlong forms of ASCII: not UTF-8.
    if (!well_formed || lead == 0xC0 || lead == 0xC1) return std::string(file_name);
    if (length == 2 && lead <= 0xC3) {
      name += static_cast<char>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(file_name[i + 1]) & 0x3F));
    } else {
      beyond_latin1 = true;
    }
    i += length - 1;
  }
  if (beyond_latin1) return std::nullopt;
  return name;
}

std::optional<std::string> earlier_file_name_for(std::string_view name) {
#ifdef __EMSCRIPTEN__
  (void)name;
  return std::nullopt;
#else
  if (file_name_for(name) == name) return std::nullopt;
  return std::string(name);
#endif
}

}  // namespace paint16
