#include "platform/png_chunks.h"

#include <algorithm>
#include <array>

#include "platform/zlib_check.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSignatureSize = 8;

std::uint32_t u32be(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// libpng takes only letters in a chunk's name, and lengths of 31 bits.
bool libpng_reads(const PngChunk& c) {
  return c.length <= 0x7fffffffu &&
         std::all_of(c.type.begin(), c.type.end(), [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); });
}

// How much the image data inflates to, row filters included.
struct RowsSize {
  std::uint64_t all = 0;
  std::uint64_t last_row = 0;  // a row of the whole width: what libpng inflates at a time once the rows are in
  std::uint64_t pixels = 0;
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
  const bool depth_fits = colour == 0   ? depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16
                          : colour == 3 ? depth == 1 || depth == 2 || depth == 4 || depth == 8
                          : colour == 2 || colour == 4 || colour == 6 ? depth == 8 || depth == 16
                                                                      : false;
  if (!depth_fits) return std::nullopt;
  const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  const auto rows = [&](std::uint64_t w, std::uint64_t h) -> std::uint64_t {
    return w == 0 || h == 0 ? 0 : h * ((w * channels * depth + 7) / 8 + 1);
  };
  RowsSize size{0, rows(width, 1), width * height};
  if (b[at + 12] == 0) {
    size.all = rows(width, height);
    return size;
  }
  // Adam7's passes: where each starts and its steps across and down.
  static constexpr std::array<std::array<std::uint64_t, 4>, 7> kPasses = {
      {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
  for (const auto& [x0, y0, dx, dy] : kPasses) {
    size.all += rows(width > x0 ? (width - x0 + dx - 1) / dx : 0, height > y0 ? (height - y0 + dy - 1) / dy : 0);
  }
  return size;
}

// The chunks of image data that follow one another from `at`.
struct ImageData {
  std::vector<PngChunk> chunks;
  Bytes stream;         // their data, joined
  std::size_t end = 0;  // where the chunk after them starts
  bool cut = false;     // the file ends inside one
  // The chunk whose data holds the stream's byte at `offset`.
  std::size_t chunk_of(std::size_t offset) const {
    std::size_t until = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      until += chunks[i].length;
      if (until > offset) return i;
    }
    return chunks.size();
  }
  // Where the piece of the native reader's feed that holds the stream's
  // byte at `offset` ends.
  std::size_t piece_end(std::size_t offset) const {
    std::size_t start = 0;
    for (const PngChunk& c : chunks) {
      if (start + c.length > offset) return std::min(start + c.length, start + (offset - start) / kPngFeedPiece * kPngFeedPiece + kPngFeedPiece);
      start += c.length;
    }
    return start;
  }
};
ImageData image_data_at(std::span<const std::uint8_t> b, std::size_t at) {
  ImageData data;
  for (std::optional<PngChunk> c; (c = png_chunk_at(b, at)) && c->type == "IDAT"; at = c->end()) {
    if (c->end() > b.size()) {
      data.cut = true;
      break;
    }
    data.chunks.push_back(*c);
    data.stream.insert(data.stream.end(), b.begin() + static_cast<std::ptrdiff_t>(c->data()),
                       b.begin() + static_cast<std::ptrdiff_t>(c->data() + c->length));
  }
  data.end = at;
  return data;
}

// How libpng's reader takes the image data: once every row is in, it
// inflates one row's worth more at a time. Output there makes it stop, so
// that it sees the stream's end (and its Adler-32) only when that comes
// within the same row's worth and the same piece of its feed; and from
// then on it reads no further chunk of image data whole. Nor does it once
// it has seen bytes after the end of the stream.
struct ImageDataRead {
  bool end_seen = true;
  std::size_t chunks_read = 0;  // the chunks it reads whole, whose CRCs it checks
};
ImageDataRead how_libpng_reads(const ImageData& data, const ZlibCheck& check, const RowsSize& size) {
  ImageDataRead read{true, data.chunks.size()};
  if (check.produced < size.all) return read;
  std::optional<std::size_t> extra_at;  // where it finds more than the rows
  if (check.produced > size.all) {
    const std::size_t first = check.consumed_past_mark - 1;
    read.end_seen = check.end != ZlibCheck::End::kOutputFull && check.consumed <= data.piece_end(first);
    if (!read.end_seen || check.end != ZlibCheck::End::kDataError) extra_at = first;
  } else if (check.end == ZlibCheck::End::kStreamEnd && check.consumed < data.stream.size()) {
    extra_at = check.consumed;
  }
  if (extra_at) read.chunks_read = std::min(data.chunks.size(), data.chunk_of(*extra_at) + 1);
  return read;
}

PngDamage damaged(std::string what) { return {": damaged PNG file (" + what + ")", true}; }
PngDamage crc_damage(const PngChunk& c) { return damaged("its " + std::string(c.type) + " chunk fails the CRC check"); }

}  // namespace

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xffffffffu;
  for (const std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
}

std::optional<PngChunk> png_chunk_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at + 8 > bytes.size()) return std::nullopt;
  return PngChunk{at, u32be(bytes, at), std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4)};
}

bool png_chunk_crc_holds(std::span<const std::uint8_t> bytes, const PngChunk& chunk) {
  if (chunk.end() > bytes.size()) return false;
  return crc32_of(bytes.subspan(chunk.at + 4, std::size_t{chunk.length} + 4)) == u32be(bytes, chunk.end() - 4);
}

PngDamage check_png_chunks(Bytes* file, std::int64_t max_pixels) {
  // Before the image data: libpng stops at a critical chunk whose CRC fails,
  // before it has the image's size, and passes over an ancillary one.
  std::optional<RowsSize> rows_size;
  std::size_t at = kSignatureSize;
  for (std::optional<PngChunk> c; (c = png_chunk_at(*file, at)) && c->type != "IDAT";) {
    if (!libpng_reads(*c) || c->type == "IEND" || c->end() > file->size()) return {};
    // The header's length is checked before its CRC, and its values after.
    if (at == kSignatureSize && (c->type != "IHDR" || c->length != 13)) return {};
    if (at == kSignatureSize && png_chunk_crc_holds(*file, *c) && !(rows_size = rows_size_of(*file, c->data()))) {
      return {};
    }
    if (png_chunk_crc_holds(*file, *c)) {
      at = c->end();
    } else if (c->critical()) {
      return {": not a readable PNG file (" + std::string(c->type) + ": CRC error)", false};
    } else {
      file->erase(file->begin() + static_cast<std::ptrdiff_t>(at), file->begin() + static_cast<std::ptrdiff_t>(c->end()));
    }
  }
  if (!rows_size || rows_size->pixels > static_cast<std::uint64_t>(max_pixels)) return {};

  // The image data: libpng checks the CRC of each chunk it reads whole, and
  // inflates the stream until the rows are in and a little past them.
  const ImageData data = image_data_at(*file, at);
  if (data.chunks.empty() || data.cut) return {};
  const ZlibCheck check = check_zlib_stream(data.stream, rows_size->all, rows_size->all + rows_size->last_row);
  if (check.end == ZlibCheck::End::kNeedsDictionary) return {};
  const ImageDataRead read = how_libpng_reads(data, check, *rows_size);
  for (std::size_t i = 0; i < read.chunks_read; ++i)
    if (!png_chunk_crc_holds(*file, data.chunks[i])) return crc_damage(data.chunks[i]);
  if (check.end != ZlibCheck::End::kDataError || !read.end_seen) return {};
  // A stream that fails before the rows are in leaves libpng reading on to
  // the end, through the CRCs of the chunks that follow.
  if (check.produced < rows_size->all) {
    for (std::size_t next = data.end;;) {
      const std::optional<PngChunk> c = png_chunk_at(*file, next);
      if (!c || !libpng_reads(*c) || c->end() > file->size()) break;
      if (c->critical() && !png_chunk_crc_holds(*file, *c)) return crc_damage(*c);
      if (c->type == "IEND") break;
      next = c->end();
    }
  }
  return damaged("its image data fails the Adler-32 check");
}

}  // namespace paint16
