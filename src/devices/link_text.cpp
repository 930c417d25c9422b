#include "devices/link_text.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "devices/session_link.h"

namespace paint16 {
namespace {

constexpr std::string_view kFragment = "#s=";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string base64url(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (n > 1) v |= std::uint32_t{bytes[i + 1]} << 8;
    if (n > 2) v |= bytes[i + 2];
    for (std::size_t k = 0; k <= n; ++k) out += kAlphabet[(v >> (18 - 6 * k)) & 63];
  }
  return out;
}

// The bytes of base64url text without padding ('=' at the end is let be);
// none for any other character or a length no encoder gives.
bool from_base64url(std::string_view text, std::vector<std::uint8_t>* out) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return false;
  std::array<int, 256> value{};
  value.fill(-1);
  for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
  out->reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const int v = value[static_cast<unsigned char>(c)];
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out->push_back(static_cast<std::uint8_t>(bits >> held));
    }
  }
  return true;
}

Result<std::vector<std::uint8_t>> inflate_bounded(std::span<const std::uint8_t> in) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return fail("the link cannot be read: zlib does not start");
  const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&z, &inflateEnd);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 1 << 16> chunk;
  for (;;) {
    z.next_out = chunk.data();
    z.avail_out = chunk.size();
    const int status = inflate(&z, Z_NO_FLUSH);
    const std::size_t made = chunk.size() - z.avail_out;
    if (out.size() + made > kMaxLinkPayload) {
      return fail("the link expands to more than " + std::to_string(kMaxLinkPayload >> 20) + " MiB");
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(made));
    if (status == Z_STREAM_END) break;
    if (status == Z_BUF_ERROR && z.avail_in == 0) return fail("the link is cut short");
    if (status != Z_OK) return fail("the link is damaged: its compressed data do not decompress");
  }
  if (z.avail_in != 0) return fail("the link is damaged: data follow its end");
  return out;
}

}  // namespace

std::string link_for_payload(std::span<const std::uint8_t> payload, std::string_view page) {
  if (const std::size_t hash = page.find('#'); hash != std::string_view::npos) page = page.substr(0, hash);
  uLongf size = compressBound(static_cast<uLong>(payload.size()));
  std::vector<std::uint8_t> packed(1 + size);
  packed[0] = kLinkVersion;
  // Best compression: a link is made once and should fit a chat message.
  const int status = compress2(packed.data() + 1, &size, payload.data(), static_cast<uLong>(payload.size()), 9);
  if (status != Z_OK) packed.clear();  // only for memory zlib could not have
  packed.resize(1 + size);
  return std::string(page) + std::string(kFragment) + base64url(packed);
}

bool is_link_text(std::string_view text) {
  text = trimmed(text);
  return !text.empty() && text.find(kFragment) != std::string_view::npos &&
         std::none_of(text.begin(), text.end(), blank);
}

Result<std::vector<std::uint8_t>> payload_of_link(std::string_view text) {
  text = trimmed(text);
  if (text.size() > kMaxLinkText) return fail("the link is longer than " + std::to_string(kMaxLinkText >> 20) + " MiB");
  const std::size_t at = text.find(kFragment);
  if (at == std::string_view::npos) return fail("this is no paint16 link: it has no \"#s=\"");
  // Another part of the fragment, which a later version might add, ends it.
  std::string_view data = text.substr(at + kFragment.size());
  data = data.substr(0, data.find('&'));
  std::vector<std::uint8_t> packed;
  if (!from_base64url(data, &packed)) return fail("the link is damaged: its data are not base64url");
  if (packed.empty()) return fail("the link is empty");
  if (packed[0] != kLinkVersion) {
    return fail("the link is of version " + std::to_string(packed[0]) + ", and this paint16 reads version " +
                std::to_string(kLinkVersion));
  }
  return inflate_bounded(std::span(packed).subspan(1));
}

Result<std::string> link_of_argument(const std::string& argument) {
  if (is_link_text(argument)) return argument;
  // Only a regular file is looked into: what is read of a pipe would be lost to the script.
  struct stat st {};
  if (::stat(argument.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(argument.c_str(), "rb"), &std::fclose);
  if (in == nullptr) return std::string();
  // A script's first line has blanks or is a comment; a link's is one word.
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), in.get()));
  const std::string_view first = trimmed(std::string_view(text).substr(0, text.find('\n')));
  if (!is_link_text(first)) return std::string();
  for (char buffer[1 << 16];;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
    if (n == 0) break;
    if (text.size() + n > kMaxLinkText + 2) {
      return fail(argument + ": the link is longer than " + std::to_string(kMaxLinkText >> 20) + " MiB");
    }
    text.append(buffer, n);
  }
  if (std::ferror(in.get()) != 0) return fail(argument + ": cannot read the link");
  if (!is_link_text(text)) return fail(argument + ": the file holds more than one link");
  return std::string(trimmed(text));
}

}  // namespace paint16
