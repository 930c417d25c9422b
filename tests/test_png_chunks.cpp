#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/png_chunks.h"
#include "platform/png_io.h"
#include "platform/zlib_check.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using End = ZlibCheck::End;

// `data` deflated by zlib with the given level, window and strategy.
Bytes zlib_of(const Bytes& data, int level = 9, int window_bits = 15, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, window_bits, 9, strategy);
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Bytes that deflate to every kind of block: runs, repeats far back, noise.
Bytes sample_data(std::size_t size) {
  std::mt19937 random(7);
  Bytes data;
  while (data.size() < size) {
    const unsigned kind = random() % 3;
    const std::size_t n = 1 + random() % 300;
    for (std::size_t i = 0; i < n; ++i) {
      if (kind == 0) data.push_back(static_cast<std::uint8_t>(random()));
      if (kind == 1) data.push_back(static_cast<std::uint8_t>('a' + i % 7));
      if (kind == 2) data.push_back(data.size() > 5000 ? data[data.size() - 5000 + random() % 3] : 0);
    }
  }
  data.resize(size);
  return data;
}

TEST(ZlibCheckTest, ReadsEveryStreamZlibWritesToItsEndAndFindsEachFault) {
  const Bytes data = sample_data(200000);
  struct Way {
    int level, window_bits, strategy;
  };
  const Way ways[] = {{0, 15, Z_DEFAULT_STRATEGY}, {1, 15, Z_DEFAULT_STRATEGY}, {6, 15, Z_DEFAULT_STRATEGY},
                      {9, 15, Z_DEFAULT_STRATEGY}, {9, 9, Z_DEFAULT_STRATEGY},  {9, 12, Z_FILTERED},
                      {9, 15, Z_FIXED},            {9, 15, Z_HUFFMAN_ONLY},     {9, 15, Z_RLE}};
  for (const Way& w : ways) {
    const std::string what = std::to_string(w.level) + "/" + std::to_string(w.window_bits) + "/" + std::to_string(w.strategy);
    const Bytes z = zlib_of(data, w.level, w.window_bits, w.strategy);
    ZlibCheck c = check_zlib_stream(z, data.size(), data.size());
    EXPECT_EQ(c.end, End::kStreamEnd) << what;
    EXPECT_EQ(c.produced, data.size()) << what;
    EXPECT_EQ(c.consumed, z.size()) << what;

    Bytes longer = z;
    longer.insert(longer.end(), {'j', 'u', 'n', 'k'});
    c = check_zlib_stream(longer, data.size(), data.size());
    EXPECT_EQ(c.end, End::kStreamEnd) << what;
    EXPECT_EQ(c.consumed, z.size()) << what;

    c = check_zlib_stream(z, data.size() - 1, data.size() - 1);
    EXPECT_EQ(c.end, End::kOutputFull) << what;
    EXPECT_EQ(c.produced, data.size() - 1) << what;

    for (const std::size_t byte : {z.size() - 1, z.size() - 4}) {
      Bytes wrong = z;
      wrong[byte] ^= 0x10;
      EXPECT_EQ(check_zlib_stream(wrong, data.size(), data.size()).end, End::kDataError) << what << " Adler-32 byte " << byte;
    }
    EXPECT_EQ(check_zlib_stream(std::span(z).first(z.size() - 1), data.size(), data.size()).end, End::kInputEnds) << what;
  }
  // A stream that zlib itself refuses is a data error, wherever it goes wrong.
  const Bytes z = zlib_of(data);
  const auto spoiled = [&](std::size_t at, std::uint8_t value) {
    Bytes b = z;
    b[at] = value;
    return b;
  };
  for (const auto& [what, bytes] : std::vector<std::pair<const char*, Bytes>>{
           {"a header that is no multiple of 31", spoiled(1, static_cast<std::uint8_t>(z[1] ^ 1))},
           {"a window above 32 KiB", Bytes{0x88, 0x1c, 0x03, 0x00}},
           {"a block of the reserved type", Bytes{0x78, 0x9c, 0x07}},
           {"a stored block whose length and complement differ", Bytes{0x78, 0x9c, 0x01, 0x05, 0x00, 0xfb, 0xfe}},
           {"a copy from before the start", Bytes{0x78, 0x9c, 0x03, 0x02, 0x00}},
       }) {
    EXPECT_EQ(check_zlib_stream(bytes, data.size(), data.size()).end, End::kDataError) << what;
    uLongf size = static_cast<uLongf>(data.size());
    Bytes out(data.size());
    EXPECT_NE(uncompress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())), Z_OK) << what;
  }
  EXPECT_EQ(check_zlib_stream(Bytes{0x78, 0xbb, 0, 0, 0, 1}, 10, 10).end, End::kNeedsDictionary);
  // A block whose code of code lengths has no codes: zlib reads a bit for
  // each of its 287 lengths before it finds the end code missing.
  Bytes no_codes{0x78, 0xda, 0xed};
  no_codes.resize(3 + 30);
  EXPECT_EQ(check_zlib_stream(no_codes, 10, 10).end, End::kInputEnds);
  no_codes.resize(3 + 40);
  EXPECT_EQ(check_zlib_stream(no_codes, 10, 10).end, End::kDataError);
}

struct Chunk {
  std::string type;
  Bytes data;
  bool wrong_crc = false;
};

Bytes png_of(const std::vector<Chunk>& chunks) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto u32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) png.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * k)));
  };
  for (const Chunk& c : chunks) {
    u32(static_cast<std::uint32_t>(c.data.size()));
    Bytes body(c.type.begin(), c.type.end());
    body.insert(body.end(), c.data.begin(), c.data.end());
    png.insert(png.end(), body.begin(), body.end());
    u32(static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))) ^ (c.wrong_crc ? 1u : 0u));
  }
  return png;
}

Bytes header(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colour, bool interlaced = false) {
  Bytes h;
  for (const std::uint32_t v : {width, height})
    for (int k = 0; k < 4; ++k) h.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * k)));
  h.insert(h.end(), {depth, colour, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
  return h;
}

// `data` as a zlib stream of one stored block, so that each byte of it
// lies at a known place in the stream: 7 bytes after its start.
Bytes stored_zlib_of(const Bytes& data) {
  Bytes z{0x78, 0x01, 0x01, static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(data.size() >> 8)};
  z.push_back(static_cast<std::uint8_t>(~z[3]));
  z.push_back(static_cast<std::uint8_t>(~z[4]));
  z.insert(z.end(), data.begin(), data.end());
  const std::uint32_t check = static_cast<std::uint32_t>(adler32(1, data.data(), static_cast<uInt>(data.size())));
  for (int k = 0; k < 4; ++k) z.push_back(static_cast<std::uint8_t>(check >> (24 - 8 * k)));
  return z;
}

// The stream with its Adler-32 made wrong.
Bytes wrong_adler(Bytes z) {
  z.back() ^= 1;
  return z;
}

Bytes slice(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(std::min(to, b.size())));
}

// Filtered rows of `size` bytes in all, however long a row is: each byte
// is a filter type, and any byte is a sample.
Bytes rows(std::size_t size) {
  Bytes b = sample_data(size);
  for (std::uint8_t& v : b) v %= 5;
  return b;
}

TEST(PngChunksTest, FindsTheDamageLibpngRefusesInItsWordsAndNoMore) {
  // 40x30 RGB: 30 rows of 1 + 120 bytes. And 33x17 at 4 bits a pixel,
  // interlaced: Adam7's seven passes, each of its rows and its width.
  const std::size_t rgb_size = 30 * 121;
  const Bytes z = zlib_of(rows(rgb_size));
  // Once the rows are in, libpng inflates a row (121 bytes) more at a time.
  const Bytes row_more = zlib_of(rows(rgb_size + 121));
  const Bytes past_row_more = zlib_of(rows(rgb_size + 122));
  const Bytes byte_more = zlib_of(rows(rgb_size + 1));
  const Bytes fewer = zlib_of(rows(500));
  // The last row of a filter type there is none of.
  const Bytes bad_row = zlib_of([&] {
    Bytes b = rows(rgb_size);
    b[rgb_size - 121] = 7;
    return b;
  }());
  const Bytes ihdr = header(40, 30, 8, 2);
  const Bytes laced_ihdr = header(33, 17, 4, 3, true);
  const Bytes palette(48, 0x55);
  // Each pass: its rows times (its width's bytes at 4 bits + the filter byte).
  const std::size_t laced_size = 3 * (3 + 1) + 3 * (2 + 1) + 2 * (5 + 1) + 5 * (4 + 1) + 4 * (9 + 1) + 9 * (8 + 1) +
                                 8 * (17 + 1);
  const Bytes laced = zlib_of(rows(laced_size));
  const Bytes laced_row_more = zlib_of(rows(laced_size + 18));
  const Bytes laced_past_row_more = zlib_of(rows(laced_size + 19));
  const Chunk end{"IEND", {}};
  // A grey row of 1 + W bytes and one byte more, stored: the stream ends
  // W + 13 bytes in, the byte more is at W + 8. libpng is given the data
  // 16384 bytes at a time, and the stream's end is seen past the rows only
  // when it comes in the same piece.
  const auto wide_row = [&](std::uint32_t w) {
    return std::vector<Chunk>{{"IHDR", header(w, 1, 8, 0)}, {"IDAT", wrong_adler(stored_zlib_of(rows(w + 2)))}, end};
  };
  const Bytes gamma{0, 1, 0x86, 0xa0};
  const std::string crc_damage = ": damaged PNG file (its IDAT chunk fails the CRC check)";
  const std::string adler_damage = ": damaged PNG file (its image data fails the Adler-32 check)";
  struct Case {
    const char* what;
    std::vector<Chunk> chunks;
    std::string refusal;  // empty: read
    std::size_t cut = 0;  // bytes the file lacks at its end
  };
  const std::vector<Case> cases = {
      {"whole", {{"IHDR", ihdr}, {"IDAT", z}, end}, ""},
      {"the header's CRC", {{"IHDR", ihdr, true}, {"IDAT", z}, end}, ": not a readable PNG file (IHDR: CRC error)"},
      {"the palette's CRC",
       {{"IHDR", laced_ihdr}, {"PLTE", palette, true}, {"IDAT", laced}, end},
       ": not a readable PNG file (PLTE: CRC error)"},
      {"an unknown critical chunk's CRC",
       {{"IHDR", ihdr}, {"QUUX", {1, 2}, true}, {"IDAT", z}, end},
       ": not a readable PNG file (QUUX: CRC error)"},
      {"a gAMA chunk's CRC, passed over", {{"IHDR", ihdr}, {"gAMA", gamma, true}, {"IDAT", z}, end}, ""},
      {"a tEXt chunk's CRC, passed over", {{"IHDR", ihdr}, {"tEXt", {'a', 0, 'b'}, true}, {"IDAT", z}, end}, ""},
      {"the image data's CRC", {{"IHDR", ihdr}, {"IDAT", z, true}, end}, crc_damage},
      {"the second chunk of image data's CRC",
       {{"IHDR", ihdr}, {"IDAT", slice(z, 0, 100)}, {"IDAT", slice(z, 100, z.size()), true}, end},
       crc_damage},
      {"the Adler-32", {{"IHDR", ihdr}, {"IDAT", wrong_adler(z)}, end}, adler_damage},
      {"the Adler-32 in a chunk of its own",
       {{"IHDR", ihdr}, {"IDAT", slice(z, 0, z.size() - 4)}, {"IDAT", slice(wrong_adler(z), z.size() - 4, z.size())}, end},
       adler_damage},
      {"a stream zlib cannot inflate",
       {{"IHDR", ihdr}, {"IDAT", [&] { Bytes b = z; for (int i = 2; i < 12; ++i) b[i] = 0xff; return b; }()}, end},
       adler_damage},
      {"the Adler-32 of a stream a row more than the rows",
       {{"IHDR", ihdr}, {"IDAT", wrong_adler(row_more)}, end},
       adler_damage},
      {"the Adler-32 of a stream more than a row past the rows, never reached",
       {{"IHDR", ihdr}, {"IDAT", wrong_adler(past_row_more)}, end},
       ""},
      {"the Adler-32 of a stream a byte past the rows, in a chunk after it, never reached",
       {{"IHDR", ihdr},
        {"IDAT", slice(byte_more, 0, byte_more.size() - 4)},
        {"IDAT", slice(wrong_adler(byte_more), byte_more.size() - 4, byte_more.size())},
        end},
       ""},
      {"a chunk of image data after the stream, read whole",
       {{"IHDR", ihdr}, {"IDAT", z}, {"IDAT", {'j', 'u', 'n', 'k'}, true}, end},
       crc_damage},
      {"a second chunk after the stream, never read",
       {{"IHDR", ihdr}, {"IDAT", z}, {"IDAT", {'j', 'u', 'n', 'k'}}, {"IDAT", {'j', 'u', 'n', 'k'}, true}, end},
       ""},
      {"bytes after the stream in its chunk", {{"IHDR", ihdr}, {"IDAT", [&] { Bytes b = z; b.push_back(0); return b; }()}, end},
       ""},
      {"the end's CRC, never read", {{"IHDR", ihdr}, {"IDAT", z}, {"IEND", {}, true}}, ""},
      {"a CRC after the image data, never read", {{"IHDR", ihdr}, {"IDAT", z}, {"tEXt", {'a', 0, 'b'}, true}, end}, ""},
      {"a stream that fails in a chunk the file ends inside",
       {{"IHDR", ihdr}, {"IDAT", [&] { Bytes b = z; for (int i = 2; i < 12; ++i) b[i] = 0xff; return b; }()}},
       adler_damage,
       100},
      {"a row of a filter type there is none of",
       {{"IHDR", ihdr}, {"IDAT", bad_row}, end},
       ": damaged PNG file (bad adaptive filter value)"},
      {"that, in a chunk whose CRC is wrong, found first",
       {{"IHDR", ihdr}, {"IDAT", bad_row, true}, end},
       ": damaged PNG file (bad adaptive filter value)"},
      {"that, after a chunk whose CRC is wrong",
       {{"IHDR", ihdr}, {"IDAT", slice(bad_row, 0, 100), true}, {"IDAT", slice(bad_row, 100, bad_row.size())}, end},
       crc_damage},
      {"the Adler-32 of a stream short of the rows", {{"IHDR", ihdr}, {"IDAT", wrong_adler(fewer)}, end}, adler_damage},
      {"the Adler-32 a byte past the rows, in the same piece of the feed", wide_row(16371), adler_damage},
      {"the Adler-32 a byte past the rows, in the next piece of the feed, never reached", wide_row(16373), ""},
      {"interlaced, whole", {{"IHDR", laced_ihdr}, {"PLTE", palette}, {"IDAT", laced}, end}, ""},
      {"interlaced, the Adler-32",
       {{"IHDR", laced_ihdr}, {"PLTE", palette}, {"IDAT", wrong_adler(laced)}, end},
       adler_damage},
      {"interlaced, the Adler-32 of a stream a full row (18 bytes) more than the rows",
       {{"IHDR", laced_ihdr}, {"PLTE", palette}, {"IDAT", wrong_adler(laced_row_more)}, end},
       adler_damage},
      {"interlaced, the Adler-32 of a stream more than a full row past the rows, never reached",
       {{"IHDR", laced_ihdr}, {"PLTE", palette}, {"IDAT", wrong_adler(laced_past_row_more)}, end},
       ""},
  };
  const std::string path = test::make_temp_dir() + "/in.png";
  for (const Case& c : cases) {
    Bytes png = png_of(c.chunks);
    png.resize(png.size() - c.cut);
    test::write_file(path, png);
    const Result<RgbImage> native = read_png(path);
    if (c.refusal.empty()) {
      EXPECT_TRUE(native.ok()) << c.what << ": " << native.message();
    } else {
      EXPECT_EQ(native.message(), path + c.refusal) << c.what;
    }
    const PngDamage damage = check_png_chunks(&png, kMaxPngPixels);
    EXPECT_EQ(damage.kind == PngDamage::Kind::kNone ? "" : damage.refusal(path), c.refusal.empty() ? "" : path + c.refusal)
        << c.what;
  }
}

TEST(PngChunksTest, TakesOutTheAncillaryChunksLibpngPassesOver) {
  const Bytes z = zlib_of(rows(30 * 121));
  const Chunk ihdr{"IHDR", header(40, 30, 8, 2)};
  const Chunk good_gamma{"gAMA", {0, 1, 0x86, 0xa0}};
  const Chunk idat{"IDAT", z};
  const Chunk end{"IEND", {}};
  Bytes png = png_of({ihdr, {"gAMA", {0, 1, 0x86, 0xa0}, true}, {"tRNS", {0, 0, 0, 0, 0, 0}, true}, good_gamma, idat,
                      {"tEXt", {'a', 0, 'b'}, true}, end});
  EXPECT_EQ(check_png_chunks(&png, kMaxPngPixels).kind, PngDamage::Kind::kNone);
  // Those after the image data libpng never reads.
  EXPECT_EQ(png, png_of({ihdr, good_gamma, idat, {"tEXt", {'a', 0, 'b'}, true}, end}));
}

}  // namespace
}  // namespace paint16
