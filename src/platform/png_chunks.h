// The checks libpng makes of a PNG's chunks and image data as the native
// reader reads a file, made of a file held in memory: for the browser,
// whose decoder does not make them as libpng does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace paint16 {

// The most bytes the native reader gives libpng at a time: where a chunk's
// data is cut in pieces decides what libpng inflates in one go.
constexpr std::size_t kPngFeedPiece = std::size_t{1} << 14;

// What libpng finds wrong in a whole PNG file as read_png reads it: a chunk
// that fails its CRC check (a critical one; an ancillary one it passes over),
// or image data that fails the Adler-32 check of its zlib stream; and what
// read_png refuses in between, an image too large or a row it cannot
// unfilter, as they decide which of the others it finds.
struct PngDamage {
  enum class Kind {
    kNone,
    kCriticalChunkCrc,  // before the image data, so before the image's size is checked
    kTooLarge,          // more pixels than the reader takes, which it checks before the image data
    kChunkCrc,          // of image data, or after it
    kAdler,
    kBadFilter,  // a row of a filter type there is none of, which libpng stops at
  };
  Kind kind = Kind::kNone;
  std::array<char, 4> type{};  // the chunk's
  // The message read_png gives of the file at `path`.
  std::string refusal(const std::string& path) const;
};
// The damage in the PNG file `bytes`, whose signature is checked already;
// an image of more than `max_pixels` is refused from its header, its image
// data never looked at. The ancillary chunks before the image data that
// fail their CRC are taken out of `bytes`, as libpng reads nothing of them.
// A file libpng would stop at first for another reason (no header, a chunk
// of a name it refuses, image data that ends early) gives no damage: the
// browser's decoder judges it.
PngDamage check_png_chunks(std::vector<std::uint8_t>* bytes, long max_pixels);

}  // namespace paint16
