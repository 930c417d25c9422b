// A zlib stream read through to its Adler-32 check, as zlib's inflate reads
// it, with nothing of the output kept but the window: for a PNG's image data
// where there is no zlib, in the browser.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace paint16 {

struct ZlibCheck {
  enum class End {
    kStreamEnd,        // the final block and a matching Adler-32
    kDataError,        // what zlib calls a data error, a wrong Adler-32 among them
    kInputEnds,        // the input ends inside the stream
    kOutputFull,       // the stream holds more than the limit
    kNeedsDictionary,  // a preset dictionary, which no PNG has
    kBadFilter,        // a PNG's row whose filter type is none there is, taken once it is in
  };
  End end = End::kInputEnds;
  std::size_t consumed = 0;    // the bytes of the stream read up to the end, or up to where it stopped
  std::uint64_t produced = 0;  // the bytes inflated, at most the limit
  // The bytes read when the output first went past the mark (they hold the
  // code of the byte after it); 0 when it never did.
  std::size_t consumed_past_mark = 0;
  // Where a PNG's row of a filter type there is none of was all in, before
  // a data error; 0 when there was none.
  std::size_t consumed_at_bad_row = 0;
};

// Inflates the zlib stream at the start of `in` and checks it, stopping
// before the byte that would take the output past `limit`, and noting where
// the output goes past `mark` (at most `limit`).
ZlibCheck check_zlib_stream(std::span<const std::uint8_t> in, std::uint64_t mark, std::uint64_t limit);
// How a PNG's inflated image data is cut in rows, each led by its filter
// type: for each pass (the one, or Adam7's seven), its rows and the bytes
// of one of them.
struct PngRows {
  std::array<std::array<std::uint64_t, 2>, 7> passes{};
};
// The same of the stream held in the data of the IDAT chunks of the PNG
// file `png` that follow one another from the chunk at `at`: the chunks'
// framing is passed over where it lies, and the stream ends with the first
// chunk that is not one of them, or with the file. The rows' filter types
// are checked too.
ZlibCheck check_png_image_data(std::span<const std::uint8_t> png, std::size_t at, const PngRows& rows,
                               std::uint64_t mark, std::uint64_t limit);

}  // namespace paint16
