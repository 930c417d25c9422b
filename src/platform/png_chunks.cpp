#include "platform/png_chunks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/zlib_check.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSignatureSize = 8;

// One chunk: where it starts (its length field), its type and its data's length.
struct PngChunk {
  std::size_t at = 0;
  std::uint32_t length = 0;
  std::string_view type;  // 4 bytes, within the file's bytes
  std::size_t data() const { return at + 8; }
  std::size_t end() const { return at + 12 + std::size_t{length}; }
  bool critical() const { return (type[0] & 0x20) == 0; }
};

std::uint32_t u32be(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The CRC-32 of PNG chunks (and of zlib and gzip). Four bits at a time: a
// table of 16 rather than 256 keeps the page's download small, and is fast
// enough for a file of megabytes.
[[gnu::noinline]] std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint32_t, 16> kTable = [] {
    std::array<std::uint32_t, 16> t{};
    for (std::uint32_t n = 0; n < 16; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 4; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xffffffffu;
  for (const std::uint8_t byte : bytes) {
    crc = kTable[(crc ^ byte) & 15] ^ (crc >> 4);
    crc = kTable[(crc ^ (byte >> 4)) & 15] ^ (crc >> 4);
  }
  return crc ^ 0xffffffffu;
}

// The chunk that starts at `at`, when its header is in `bytes`; its data
// and CRC may run past their end.
std::optional<PngChunk> png_chunk_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at + 8 > bytes.size()) return std::nullopt;
  return PngChunk{at, u32be(bytes, at), std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4)};
}

// Whether the chunk is whole in `bytes` and its CRC is right.
bool png_chunk_crc_holds(std::span<const std::uint8_t> bytes, const PngChunk& chunk) {
  if (chunk.end() > bytes.size()) return false;
  return crc32_of(bytes.subspan(chunk.at + 4, std::size_t{chunk.length} + 4)) == u32be(bytes, chunk.end() - 4);
}

// The chunk at `at` when libpng reads its header: libpng takes only
// letters in a chunk's name, and lengths of 31 bits.
std::optional<PngChunk> chunk_libpng_reads(std::span<const std::uint8_t> file, std::size_t at) {
  std::optional<PngChunk> c = png_chunk_at(file, at);
  if (!c || c->length > 0x7fffffffu) return std::nullopt;
  for (const char ch : c->type)
    if (static_cast<unsigned>((ch | 0x20) - 'a') >= 26) return std::nullopt;
  return c;
}

// How much the image data inflates to, row filters included, and in what rows.
struct RowsSize {
  std::uint64_t all = 0;
  std::uint64_t last_row = 0;  // a row of the whole width: what libpng inflates at a time once the rows are in
  std::uint64_t pixels = 0;
  PngRows rows;
  bool palette = false;  // the image is of palette indices, which libpng reads only after a palette
};

// The size from the data of the IHDR chunk at `at`; nullopt for a header libpng refuses.
std::optional<RowsSize> rows_size_of(std::span<const std::uint8_t> b, std::size_t at) {
  const std::uint64_t width = u32be(b, at);
  const std::uint64_t height = u32be(b, at + 4);
  const unsigned depth = b[at + 8];
  const unsigned colour = b[at + 9];
  if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu || b[at + 10] != 0 || b[at + 11] != 0 ||
      b[at + 12] > 1) {
    return std::nullopt;
  }
  // For each colour type, the depths it takes (bit n for depth n) and its channels.
  static constexpr std::array<std::array<std::uint32_t, 2>, 7> kColours = {
      {{0x10116, 1}, {0, 0}, {0x10100, 3}, {0x116, 1}, {0x10100, 2}, {0, 0}, {0x10100, 4}}};
  if (colour >= kColours.size() || depth > 16 || ((kColours[colour][0] >> depth) & 1) == 0) return std::nullopt;
  const unsigned channels = kColours[colour][1];
  const auto row_bytes = [&](std::uint64_t w) { return (w * channels * depth + 7) / 8 + 1; };
  RowsSize size{0, row_bytes(width), width * height, {}, colour == 3};
  // Adam7's passes: where each starts and its steps across and down; or the one pass.
  static constexpr std::array<std::array<std::uint64_t, 4>, 7> kPasses = {
      {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
  for (std::size_t pass = 0; pass < (b[at + 12] == 0 ? 1 : kPasses.size()); ++pass) {
    const auto& [x0, y0, dx, dy] = b[at + 12] == 0 ? std::array<std::uint64_t, 4>{0, 0, 1, 1} : kPasses[pass];
    const std::uint64_t w = width > x0 ? (width - x0 + dx - 1) / dx : 0;
    const std::uint64_t h = height > y0 ? (height - y0 + dy - 1) / dy : 0;
    if (w == 0 || h == 0) continue;
    size.rows.passes[pass] = {h, row_bytes(w)};
    size.all += h * row_bytes(w);
  }
  return size;
}

// The chunk of image data at `at`, when it is one, whole or cut short by
// the end of the file.
std::optional<PngChunk> image_chunk_at(std::span<const std::uint8_t> file, std::size_t at) {
  std::optional<PngChunk> c = png_chunk_at(file, at);
  if (!c || c->type != "IDAT" || c->length > 0x7fffffffu) return std::nullopt;
  return c;
}
// How much of its data the file holds.
std::size_t data_held(std::span<const std::uint8_t> file, const PngChunk& c) {
  return std::min<std::size_t>(c.length, file.size() - c.data());
}

// Where the byte `offset` into the stream of the chunks of image data from
// `at` lies: how many chunks there are up to the one that holds it, and
// where the piece of the native reader's feed that holds it ends, as an
// offset into the stream.
struct StreamPlace {
  std::size_t chunks = 0;
  std::size_t piece_end = 0;
};
StreamPlace place_in_stream(std::span<const std::uint8_t> file, std::size_t at, std::size_t offset) {
  StreamPlace place;
  for (std::optional<PngChunk> c; (c = image_chunk_at(file, at)); at = c->end()) {
    ++place.chunks;
    const std::size_t held = data_held(file, *c);
    if (place.piece_end + held > offset || c->end() > file.size()) {
      place.piece_end = std::min(place.piece_end + held, offset - (offset - place.piece_end) % kPngFeedPiece + kPngFeedPiece);
      break;
    }
    place.piece_end += held;
  }
  return place;
}

// How libpng's reader takes the image data: once every row is in, it
// inflates one row's worth more at a time. Output there makes it stop, so
// that it sees the stream's end (and its Adler-32) only when that comes
// within the same row's worth and the same piece of its feed; and from
// then on it reads no further chunk of image data whole. Nor does it once
// it has seen bytes after the end of the stream.
struct ImageDataRead {
  bool end_seen = true;
  std::size_t chunks_read = SIZE_MAX;  // how many chunks it reads whole, and so checks the CRCs of
};
ImageDataRead how_libpng_reads(std::span<const std::uint8_t> file, std::size_t at, std::size_t stream_size,
                               const ZlibCheck& check, const RowsSize& size) {
  ImageDataRead read;
  // A row of a filter type there is none of stops libpng at once, in the
  // chunk that holds the row's end: it has checked the chunks before.
  if (check.end == ZlibCheck::End::kBadFilter) read.chunks_read = place_in_stream(file, at, check.consumed - 1).chunks - 1;
  // zlib meets a data error after a bad row in the call that ends the row
  // only within the same piece of the feed; past it, libpng takes the row.
  if (check.end == ZlibCheck::End::kDataError && check.consumed_at_bad_row != 0) {
    const StreamPlace row_end = place_in_stream(file, at, check.consumed_at_bad_row - 1);
    if (check.consumed > row_end.piece_end) read.chunks_read = row_end.chunks - 1;
    read.end_seen = check.consumed <= row_end.piece_end;
  }
  if (check.produced < size.all) return read;
  std::optional<std::size_t> extra_at;  // where it finds more than the rows
  if (check.produced > size.all) {
    const std::size_t first = check.consumed_past_mark - 1;
    read.end_seen =
        check.end != ZlibCheck::End::kOutputFull && check.consumed <= place_in_stream(file, at, first).piece_end;
    if (!read.end_seen || check.end != ZlibCheck::End::kDataError) extra_at = first;
  } else if (check.end == ZlibCheck::End::kStreamEnd && check.consumed < stream_size) {
    extra_at = check.consumed;
  }
  if (extra_at) read.chunks_read = place_in_stream(file, at, *extra_at).chunks;
  return read;
}

PngDamage damage_of(PngDamage::Kind kind, const PngChunk& c) {
  PngDamage damage{kind, {}};
  std::copy(c.type.begin(), c.type.end(), damage.type.begin());
  return damage;
}

}  // namespace

std::string PngDamage::refusal(const std::string& path) const {
  static constexpr std::array<std::array<const char*, 2>, 6> kWords = {{
      {"", ""},
      {": not a readable PNG file (", ": CRC error)"},
      {": the image is too large", ""},
      {": damaged PNG file (its ", " chunk fails the CRC check)"},
      {": damaged PNG file (its image data fails the Adler-32 check)", ""},
      {": damaged PNG file (bad adaptive filter value)", ""},
  }};
  const auto& [before, after] = kWords[static_cast<std::size_t>(kind)];
  std::string words = path;
  words.append(before);
  if (*after != '\0') words.append(type.data(), type.size()).append(after);
  return words;
}

PngDamage check_png_chunks(Bytes* file, long max_pixels) {
  using Kind = PngDamage::Kind;
  // Before the image data: libpng stops at a critical chunk whose CRC fails,
  // before it has the image's size, and passes over an ancillary one.
  std::optional<RowsSize> rows_size;
  bool palette = false;
  std::size_t at = kSignatureSize;
  for (;;) {
    const std::optional<PngChunk> c = chunk_libpng_reads(*file, at);
    if (c && c->type == "IDAT") break;
    if (!c || c->type == "IEND" || c->end() > file->size()) return {};
    // Before the header libpng refuses the chunks it knows, and checks the
    // CRC of a critical one it does not know first; the ancillary ones are
    // left to the browser. A second header or palette is refused before its
    // CRC is checked, and so is a header's length; its values after.
    if (!rows_size && c->type != "IHDR" && (!c->critical() || c->type == "PLTE")) return {};
    if ((c->type == "IHDR" && (rows_size || c->length != 13)) || (c->type == "PLTE" && palette)) return {};
    if (c->type == "IHDR" && png_chunk_crc_holds(*file, *c) && !(rows_size = rows_size_of(*file, c->data()))) return {};
    if (png_chunk_crc_holds(*file, *c)) {
      palette = palette || c->type == "PLTE";
      at = c->end();
    } else if (c->critical()) {
      return damage_of(Kind::kCriticalChunkCrc, *c);
    } else {
      file->erase(file->begin() + static_cast<std::ptrdiff_t>(at), file->begin() + static_cast<std::ptrdiff_t>(c->end()));
    }
  }
  if (!rows_size || (rows_size->palette && !palette)) return {};
  if (rows_size->pixels > static_cast<std::uint64_t>(max_pixels)) return {Kind::kTooLarge, {}};

  // The image data: libpng checks the CRC of each chunk it reads whole, and
  // inflates the stream until the rows are in and a little past them.
  // The file may end inside them: libpng inflates what there is.
  std::size_t stream_size = 0;
  std::size_t after = at;
  for (std::optional<PngChunk> c; after <= file->size() && (c = image_chunk_at(*file, after)); after = c->end()) {
    stream_size += data_held(*file, *c);
  }
  const ZlibCheck check =
      check_png_image_data(*file, at, rows_size->rows, rows_size->all, rows_size->all + rows_size->last_row);
  if (check.end == ZlibCheck::End::kNeedsDictionary) return {};
  const ImageDataRead read = how_libpng_reads(*file, at, stream_size, check, *rows_size);
  std::size_t count = 0;
  for (std::optional<PngChunk> c; count < read.chunks_read && (c = image_chunk_at(*file, at)) && c->end() <= file->size();
       at = c->end(), ++count) {
    if (!png_chunk_crc_holds(*file, *c)) return damage_of(Kind::kChunkCrc, *c);
  }
  if (check.end == ZlibCheck::End::kBadFilter || (check.consumed_at_bad_row != 0 && !read.end_seen)) {
    return {Kind::kBadFilter, {}};
  }
  if (check.end != ZlibCheck::End::kDataError || !read.end_seen) return {};
  return {Kind::kAdler, {}};
}

}  // namespace paint16
