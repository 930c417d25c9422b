// Turns a PSF1 console font (gzip-compressed, 8 pixels wide and 8 high, with
// a Unicode table) into the C++ table that font.h declares.
//
//   fontgen INPUT.psf.gz OUTPUT.cpp [FALLBACK.psf.gz ...]
//
// Character code n is drawn with the font's glyph for U+00nn (Latin-1). The
// font has no glyph for the control codes 0x00..0x1F and 0x7F..0x9F, so for
// a code whose Latin-1 character the font lacks we draw the classic PC glyph
// of that code instead (the Unicode character code page 437 shows there:
// smileys, card suits and arrows below 0x20, the house at 0x7F, accented
// letters at 0x80..0x9F), when the font has that one. A PC glyph the font
// lacks comes from the first fallback font whose own glyph it is: a glyph's
// own character is the first its Unicode table lists, the others are stand-
// ins (an arrow listed for a triangle, say), which a fallback never gives.
// Anything still missing is drawn blank; code 0 is blank as it was on the PC.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint8_t kMagic0 = 0x36;
constexpr std::uint8_t kMagic1 = 0x04;
constexpr std::uint8_t kMode512 = 0x01;
constexpr std::uint8_t kModeHasTab = 0x02;
constexpr std::uint8_t kModeSeq = 0x04;
constexpr unsigned kSeparator = 0xFFFF;
constexpr unsigned kSequenceStart = 0xFFFE;
constexpr int kHeight = 8;
constexpr int kCodes = 256;

// Code page 437 glyphs of the codes Latin-1 leaves as control characters.
// Where two Unicode characters stand for one PC glyph, the second is in
// kCp437Also.
constexpr std::array<char32_t, 32> kCp437Low = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kCp437House = 0x2302;  // code 0x7F
constexpr std::array<char32_t, 32> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192};

// The triangles of 0x10 and 0x11: fonts have them as the pointers above,
// or as the black right- and left-pointing triangles.
constexpr std::array<std::pair<int, char32_t>, 2> kCp437Also = {{{0x10, 0x25B6}, {0x11, 0x25C0}}};

std::optional<char32_t> cp437_of(int code) {
  if (code < 0x20) return kCp437Low[code];
  if (code == 0x7F) return kCp437House;
  if (code >= 0x80 && code < 0xA0) return kCp437High[code - 0x80];
  return std::nullopt;
}

bool read_all(const char* path, std::vector<std::uint8_t>& out) {
  gzFile f = gzopen(path, "rb");
  if (f == nullptr) return false;
  std::uint8_t buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  const bool ok = n == 0;
  gzclose(f);
  return ok;
}

struct Font {
  int glyph_count = 0;
  std::vector<std::uint8_t> glyphs;       // glyph_count * kHeight rows
  std::map<char32_t, int> glyph_of;       // Unicode -> glyph index
  std::map<char32_t, int> own_glyph_of;   // the same, for each glyph's first character only
};

// Parses the PSF1 header, the glyphs and the Unicode table; empty on error.
std::optional<Font> parse_psf1(const std::vector<std::uint8_t>& data, std::string& error) {
  if (data.size() < 4 || data[0] != kMagic0 || data[1] != kMagic1) {
    error = "not a PSF1 font";
    return std::nullopt;
  }
  const std::uint8_t mode = data[2];
  if (data[3] != kHeight) {
    error = "glyphs are not 8 pixels high";
    return std::nullopt;
  }
  Font font;
  font.glyph_count = (mode & kMode512) != 0 ? 512 : 256;
  const std::size_t glyph_bytes = static_cast<std::size_t>(font.glyph_count) * kHeight;
  if (data.size() < 4 + glyph_bytes) {
    error = "font is truncated";
    return std::nullopt;
  }
  font.glyphs.assign(data.begin() + 4, data.begin() + 4 + glyph_bytes);
  if ((mode & (kModeHasTab | kModeSeq)) == 0) {
    error = "font has no Unicode table";
    return std::nullopt;
  }
  std::size_t pos = 4 + glyph_bytes;
  for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
    bool in_sequence = false;
    bool first = true;
    for (;;) {
      if (pos + 2 > data.size()) {
        error = "Unicode table is truncated";
        return std::nullopt;
      }
      const unsigned u = data[pos] | (data[pos + 1] << 8);
      pos += 2;
      if (u == kSeparator) break;
      if (u == kSequenceStart) {
        in_sequence = true;  // combining sequences never stand for one code
        continue;
      }
      if (in_sequence) continue;
      font.glyph_of.emplace(static_cast<char32_t>(u), glyph);
      if (first) font.own_glyph_of.emplace(static_cast<char32_t>(u), glyph);
      first = false;
    }
  }
  return font;
}

const std::uint8_t* glyph_in(const Font& font, const std::map<char32_t, int>& index, char32_t u) {
  const auto it = index.find(u);
  return it == index.end() ? nullptr : &font.glyphs[static_cast<std::size_t>(it->second) * kHeight];
}

// The rows of `code`, or null for a blank glyph.
const std::uint8_t* glyph_of_code(int code, const Font& font, const std::vector<Font>& fallbacks) {
  if (code == 0) return nullptr;
  if (const auto* rows = glyph_in(font, font.glyph_of, static_cast<char32_t>(code))) return rows;
  const auto pc = cp437_of(code);
  if (!pc || *pc == 0) return nullptr;
  if (const auto* rows = glyph_in(font, font.glyph_of, *pc)) return rows;
  for (const Font& fallback : fallbacks) {
    if (const auto* rows = glyph_in(fallback, fallback.own_glyph_of, *pc)) return rows;
    for (const auto& [also_code, also] : kCp437Also) {
      if (also_code != code) continue;
      if (const auto* rows = glyph_in(fallback, fallback.own_glyph_of, also)) return rows;
    }
  }
  return nullptr;
}

// Reads and parses a font; empty with a message on standard error.
std::optional<Font> load_font(const char* path) {
  std::vector<std::uint8_t> data;
  if (!read_all(path, data)) {
    std::fprintf(stderr, "fontgen: cannot read %s\n", path);
    return std::nullopt;
  }
  std::string error;
  std::optional<Font> font = parse_psf1(data, error);
  if (!font) std::fprintf(stderr, "fontgen: %s: %s\n", path, error.c_str());
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fontgen INPUT.psf.gz OUTPUT.cpp [FALLBACK.psf.gz ...]\n");
    return 2;
  }
  const std::optional<Font> font = load_font(argv[1]);
  if (!font) return 1;
  std::vector<Font> fallbacks;
  for (int i = 3; i < argc; ++i) {
    std::optional<Font> fallback = load_font(argv[i]);
    if (!fallback) return 1;
    fallbacks.push_back(std::move(*fallback));
  }

  std::string out =
      "// Generated by fontgen from the console font; do not edit.\n"
      "#include \"platform/font.h\"\n\n"
      "namespace paint16 {\n\n"
      "const std::uint8_t kFont8x8[256][kGlyphSize] = {\n";
  for (int code = 0; code < kCodes; ++code) {
    const std::uint8_t* rows = glyph_of_code(code, *font, fallbacks);
    char line[96];
    std::snprintf(line, sizeof line, "    {0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x},  // 0x%02x\n",
                  rows ? rows[0] : 0, rows ? rows[1] : 0, rows ? rows[2] : 0, rows ? rows[3] : 0,
                  rows ? rows[4] : 0, rows ? rows[5] : 0, rows ? rows[6] : 0, rows ? rows[7] : 0, code);
    out += line;
  }
  out += "};\n\n}  // namespace paint16\n";

  std::ofstream file(argv[2], std::ios::binary);
  file << out;
  if (!file.flush()) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
