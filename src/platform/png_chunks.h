// The chunks of a PNG file held in memory, and the checks libpng makes of
// them as the native reader reads a file: for the browser, whose decoder
// makes none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace paint16 {

// The CRC-32 of PNG chunks (and of zlib and gzip).
std::uint32_t crc32_of(std::span<const std::uint8_t> bytes);

// One chunk: where it starts (its length field), its type and its data's length.
struct PngChunk {
  std::size_t at = 0;
  std::uint32_t length = 0;
  std::string_view type;  // 4 bytes, within the file's bytes
  std::size_t data() const { return at + 8; }
  std::size_t end() const { return at + 12 + std::size_t{length}; }
  bool critical() const { return (type[0] & 0x20) == 0; }
};
// The chunk that starts at `at`, when its header is in `bytes`; its data
// and CRC may run past their end.
std::optional<PngChunk> png_chunk_at(std::span<const std::uint8_t> bytes, std::size_t at);
// Whether the chunk is whole in `bytes` and its CRC is right.
bool png_chunk_crc_holds(std::span<const std::uint8_t> bytes, const PngChunk& chunk);

// The most bytes the native reader gives libpng at a time: where a chunk's
// data is cut in pieces decides what libpng inflates in one go.
constexpr std::size_t kPngFeedPiece = std::size_t{1} << 14;

// What libpng finds wrong in a whole PNG file as read_png reads it: a chunk
// that fails its CRC check (a critical one; an ancillary one it passes over),
// or image data that fails the Adler-32 check of its zlib stream.
struct PngDamage {
  std::string refusal;  // the words after the file's name, as read_png gives them; empty when there is none
  bool in_image_data = false;  // found at the image data, after the image's size is checked
};
// The damage in the PNG file `bytes`, whose signature is checked already;
// of an image of more than `max_pixels`, which is refused from its size,
// the image data is not looked at. The ancillary chunks before the image
// data that fail their CRC are taken out of `bytes`, as libpng reads
// nothing of them. A file libpng would stop at first for another reason (no
// header, a chunk of a name it refuses, an end inside the image data) gives
// no damage: the browser's decoder judges it.
PngDamage check_png_chunks(std::vector<std::uint8_t>* bytes, std::int64_t max_pixels);

}  // namespace paint16
