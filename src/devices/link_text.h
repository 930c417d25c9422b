// A session link as text: the page's address, then "#s=" and the payload
// (session_link.h) behind a version byte, deflated (zlib's format) and in
// base64url. The fragment never reaches a server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace paint16 {

// The page that `make run-web` serves: where a link opens unless told otherwise.
inline constexpr char kDefaultLinkPage[] = "http://127.0.0.1:8016/";
// The longest link text read, from an argument or a file.
inline constexpr std::size_t kMaxLinkText = std::size_t{32} << 20;

// The link to `page` (its own fragment dropped) that carries `payload`.
std::string link_for_payload(std::span<const std::uint8_t> payload, std::string_view page);

// True when `text` is a link: one word holding "#s=", blanks around it.
bool is_link_text(std::string_view text);

// The payload of a link, inflated to at most kMaxLinkPayload bytes, which
// is checked while inflating. Fails, saying why, for a link of another
// version, a damaged or truncated one, or one that expands too far.
Result<std::vector<std::uint8_t>> payload_of_link(std::string_view text);

// The link that `argument` is, or that the file of that name holds; none
// (an empty text) when it is neither, as for a replay script.
Result<std::string> link_of_argument(const std::string& argument);

}  // namespace paint16
