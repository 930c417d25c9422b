// Untrusted text in a message, made safe for a terminal.
#pragma once

#include <string>
#include <string_view>

namespace paint16 {

// At most the first 32 bytes of `text` in single quotes, each byte that is
// not printable ASCII (and the backslash) as \xHH, and "..." when cut.
std::string quoted(std::string_view text);

// A file name for a message: as it is when short and printable ASCII,
// otherwise quoted as above.
std::string name_for_message(std::string_view name);

}  // namespace paint16
