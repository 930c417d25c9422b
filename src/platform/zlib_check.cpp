#include "platform/zlib_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace paint16 {
namespace {

using End = ZlibCheck::End;

constexpr int kMaxCodeBits = 15;
constexpr std::uint32_t kAdlerBase = 65521;

// A canonical Huffman code: how many codes there are of each length, and
// the symbols in the order of their codes.
struct Huffman {
  std::array<std::uint16_t, kMaxCodeBits + 1> count{};
  std::array<std::uint16_t, 288> symbol{};
};

// The symbol whose code `bits` start with (first bit lowest), its length in
// *length; -1 when no code of the lengths there are does.
int symbol_of(const Huffman& h, std::uint32_t bits, int* length) {
  int code = 0;
  int first = 0;
  int index = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len, bits >>= 1) {
    code |= static_cast<int>(bits & 1);
    const int count = h.count[len];
    if (code - count < first) {
      *length = len;
      return h.symbol[index + (code - first)];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

// Builds the code of the `n` code lengths; false when zlib refuses it: a
// code with more codes than its lengths hold, or one that leaves codes
// unused, which zlib takes only of literals and distances, and then only
// when no length is above 1.
bool build_code(Huffman* h, const std::uint8_t* lengths, int n, bool lengths_code) {
  h->count.fill(0);
  for (int s = 0; s < n; ++s) ++h->count[lengths[s]];
  int left = 1;
  int longest = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left = 2 * left - h->count[len];
    if (left < 0) return false;
    if (h->count[len] != 0) longest = len;
  }
  std::array<std::uint16_t, kMaxCodeBits + 1> next{};
  for (int len = 1; len < kMaxCodeBits; ++len) next[len + 1] = static_cast<std::uint16_t>(next[len] + h->count[len]);
  for (int s = 0; s < n; ++s)
    if (lengths[s] != 0) h->symbol[next[lengths[s]]++] = static_cast<std::uint16_t>(s);
  return left == 0 || (!lengths_code && longest <= 1);
}

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                         33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                         1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The input: the bytes of one piece, or of the data of consecutive IDAT
// chunks, the last of them as far as the file holds it.
class Pieces {
 public:
  Pieces(std::span<const std::uint8_t> bytes, bool chunks) : bytes_(bytes), chunks_(chunks) {
    if (!chunks) end_ = bytes.size();
  }
  Pieces(std::span<const std::uint8_t> png, std::size_t at) : bytes_(png), chunks_(true), end_(at - 4) { next_piece(); }

  // The next byte into *byte; false at the end of the input.
  bool next(std::uint8_t* byte) {
    if (next_ == end_ && !next_piece()) return false;
    *byte = bytes_[next_++];
    ++read_;
    return true;
  }
  std::size_t read() const { return read_; }

 private:
  // Steps over the CRC that ends a chunk's data and to the data of the next
  // IDAT chunk that has any.
  bool next_piece() {
    while (chunks_ && end_ + 4 + 8 <= bytes_.size()) {
      const std::size_t at = end_ + 4;
      const std::size_t length = (std::size_t{bytes_[at]} << 24) | (std::size_t{bytes_[at + 1]} << 16) |
                                 (std::size_t{bytes_[at + 2]} << 8) | bytes_[at + 3];
      if (std::memcmp(bytes_.data() + at + 4, "IDAT", 4) != 0 || length > 0x7fffffffu) break;
      next_ = at + 8;
      // A chunk the file ends inside is the last, as far as the file goes.
      end_ = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{next_} + length, bytes_.size()));
      if (end_ - next_ < length) chunks_ = false;
      if (end_ > next_) return true;
    }
    chunks_ = false;
    next_ = end_;
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  bool chunks_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::size_t read_ = 0;
};

// The state of one check: the input's bits, the window and the running Adler-32.
class Inflater {
 public:
  Inflater(Pieces in, const PngRows* rows, std::uint64_t mark, std::uint64_t limit)
      : in_(in), rows_(rows), mark_(mark), limit_(limit) {}

  ZlibCheck run() {
    read_stream();
    ZlibCheck check{stop_.value_or(End::kStreamEnd), consumed(), produced_, consumed_past_mark_, bad_row_consumed_};
    // A bad row that is all in is taken when the stream goes on or the
    // input ends; a data error zlib meets first, before it returns, keeps
    // libpng from taking it.
    if (bad_row_consumed_ != 0 && check.end != End::kDataError) {
      check.end = End::kBadFilter;
      check.consumed = bad_row_consumed_;
    }
    return check;
  }

 private:
  void read_stream() {
    const unsigned cmf = bits(8);
    const unsigned flg = bits(8);
    if (stopped()) return;
    // libpng refuses a window above 32 KiB before zlib sees the header.
    if (((cmf << 8) | flg) % 31 != 0 || (cmf & 15) != 8 || (cmf >> 4) > 7) return fault(End::kDataError);
    if ((flg & 0x20) != 0) return fault(End::kNeedsDictionary);
    window_size_ = 1u << ((cmf >> 4) + 8);
    for (bool last = false; !last && !stopped();) {
      last = bits(1) == 1;
      switch (bits(2)) {
        case 0: stored_block(); break;
        case 1: fixed_block(); break;
        case 2: dynamic_block(); break;
        default: fault(End::kDataError);
      }
    }
    if (stopped()) return;
    drop_to_byte();
    std::uint32_t check = 0;
    for (int i = 0; i < 4; ++i) check = (check << 8) | bits(8);
    if (!stopped() && check != ((adler_high_ << 16) | adler_low_)) fault(End::kDataError);
  }

  void stored_block() {
    drop_to_byte();
    const unsigned length = bits(16);
    const unsigned complement = bits(16);
    if (stopped()) return;
    if (length != (~complement & 0xffff)) return fault(End::kDataError);
    for (unsigned i = 0; i < length && !stopped(); ++i) {
      const unsigned byte = bits(8);
      if (!stopped()) put(static_cast<std::uint8_t>(byte));
    }
  }

  void fixed_block() {
    std::array<std::uint8_t, 288 + 30> lengths{};
    std::fill(lengths.begin(), lengths.begin() + 144, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    std::fill(lengths.begin() + 280, lengths.begin() + 288, 8);
    std::fill(lengths.begin() + 288, lengths.end(), 5);
    Huffman literals;
    Huffman distances;
    build_code(&literals, lengths.data(), 288, false);
    build_code(&distances, lengths.data() + 288, 30, false);
    codes(literals, distances);
  }

  void dynamic_block() {
    static constexpr std::array<std::uint8_t, 19> kOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literal_count = static_cast<int>(bits(5)) + 257;
    const int distance_count = static_cast<int>(bits(5)) + 1;
    const int length_code_count = static_cast<int>(bits(4)) + 4;
    if (stopped()) return;
    if (literal_count > 286 || distance_count > 30) return fault(End::kDataError);
    std::array<std::uint8_t, 19> code_lengths{};
    for (int i = 0; i < length_code_count; ++i) code_lengths[kOrder[i]] = static_cast<std::uint8_t>(bits(3));
    if (stopped()) return;
    // zlib takes a code of no codes at all and reads a bit for each length
    // with it, all of them 0; then the end code's length is missing.
    if (code_lengths == std::array<std::uint8_t, 19>{}) {
      for (int at = 0; at < literal_count + distance_count && !stopped(); ++at) bits(1);
      return fault(End::kDataError);
    }
    Huffman lengths_code;
    if (!build_code(&lengths_code, code_lengths.data(), 19, true)) return fault(End::kDataError);
    std::array<std::uint8_t, 286 + 30> lengths{};
    for (int at = 0; at < literal_count + distance_count;) {
      const int symbol = decode(lengths_code);
      if (stopped()) return;
      if (symbol < 16) {
        lengths[at++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      std::uint8_t repeated = 0;
      unsigned times = 0;
      if (symbol == 16) {
        if (at == 0) return fault(End::kDataError);
        repeated = lengths[at - 1];
        times = 3 + bits(2);
      } else {
        times = symbol == 17 ? 3 + bits(3) : 11 + bits(7);
      }
      if (stopped()) return;
      if (at + static_cast<int>(times) > literal_count + distance_count) return fault(End::kDataError);
      for (; times > 0; --times) lengths[at++] = repeated;
    }
    Huffman literals;
    Huffman distances;
    if (lengths[256] == 0 || !build_code(&literals, lengths.data(), literal_count, false) ||
        !build_code(&distances, lengths.data() + literal_count, distance_count, false)) {
      return fault(End::kDataError);
    }
    codes(literals, distances);
  }

  // The literals and copies of one block, up to its end code.
  void codes(const Huffman& literals, const Huffman& distances) {
    for (;;) {
      const int symbol = decode(literals);
      if (stopped()) return;
      if (symbol < 256) {
        if (!put(static_cast<std::uint8_t>(symbol))) return;
        continue;
      }
      if (symbol == 256) return;
      const int length_index = symbol - 257;
      if (length_index >= 29) return fault(End::kDataError);
      const unsigned length = kLengthBase[length_index] + bits(kLengthExtra[length_index]);
      const int distance_index = decode(distances);
      if (stopped()) return;
      if (distance_index >= 30) return fault(End::kDataError);
      const unsigned distance = kDistanceBase[distance_index] + bits(kDistanceExtra[distance_index]);
      if (stopped()) return;
      if (distance > std::min<std::uint64_t>(produced_, window_size_)) return fault(End::kDataError);
      for (unsigned i = 0; i < length; ++i) {
        if (!put(window_[(produced_ - distance) & kWindowMask])) return;
      }
    }
  }

  // The next symbol of the code; a code it does not hold is a data error.
  int decode(const Huffman& h) {
    for (std::uint8_t byte = 0; held_ <= 24 && in_.next(&byte); held_ += 8) hold_ |= std::uint32_t{byte} << held_;
    int length = 0;
    const int symbol = symbol_of(h, hold_, &length);
    // Fewer bits are held only where the input ends.
    if (symbol < 0 || length > held_) {
      fault(held_ < kMaxCodeBits ? End::kInputEnds : End::kDataError);
      return 0;
    }
    hold_ >>= length;
    held_ -= length;
    return symbol;
  }

  // The next n bits (n at most 16), first bit lowest; 0 once stopped.
  [[gnu::noinline]] unsigned bits(int n) {
    for (std::uint8_t byte = 0; held_ < n; held_ += 8) {
      if (!in_.next(&byte)) {
        fault(End::kInputEnds);
        return 0;
      }
      hold_ |= std::uint32_t{byte} << held_;
    }
    const unsigned value = hold_ & ((1u << n) - 1);
    hold_ >>= n;
    held_ -= n;
    return value;
  }
  void drop_to_byte() {
    hold_ >>= held_ & 7;
    held_ -= held_ & 7;
  }
  std::size_t consumed() const { return in_.read() - static_cast<std::size_t>(held_ / 8); }

  bool put(std::uint8_t byte) {
    if (produced_ == next_event_ && !at_event(byte)) return false;
    window_[produced_++ & kWindowMask] = byte;
    adler_low_ += byte;
    if (adler_low_ >= kAdlerBase) adler_low_ -= kAdlerBase;
    adler_high_ += adler_low_;
    if (adler_high_ >= kAdlerBase) adler_high_ -= kAdlerBase;
    if (produced_ == bad_row_end_) {
      bad_row_consumed_ = consumed();
      next_event_ = produced_;
    }
    return true;
  }

  // At the output's limit, its mark or a row's start, before `byte` is put
  // there; false when it stops.
  bool at_event(std::uint8_t byte) {
    if (produced_ == limit_ || bad_row_consumed_ != 0) {
      fault(End::kOutputFull);
      return false;
    }
    if (produced_ == mark_ && consumed_past_mark_ == 0) consumed_past_mark_ = consumed();
    if (rows_ != nullptr && produced_ == next_row_) {
      std::uint64_t row = 0;
      while (pass_ < rows_->passes.size() && rows_left_ == 0) {
        rows_left_ = rows_->passes[pass_][0];
        row_bytes_ = rows_->passes[pass_++][1];
      }
      if (rows_left_ > 0) {
        --rows_left_;
        row = row_bytes_;
        if (byte > 4 && bad_row_end_ == kNever) bad_row_end_ = produced_ + row;
      }
      next_row_ = row > 0 ? produced_ + row : kNever;
    }
    next_event_ = std::min({limit_, produced_ < mark_ ? mark_ : kNever, rows_ != nullptr ? next_row_ : kNever});
    return true;
  }

  void fault(End end) {
    if (!stop_) stop_ = end;
  }
  bool stopped() const { return stop_.has_value(); }

  static constexpr std::size_t kWindowMask = 32767;
  Pieces in_;
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};
  const PngRows* rows_;
  std::size_t pass_ = 0;
  std::uint64_t rows_left_ = 0;
  std::uint64_t row_bytes_ = 0;
  std::uint64_t next_row_ = 0;
  std::uint64_t bad_row_end_ = kNever;
  std::size_t bad_row_consumed_ = 0;
  std::uint64_t next_event_ = 0;
  std::uint64_t mark_;
  std::uint64_t limit_;
  std::size_t consumed_past_mark_ = 0;
  std::uint32_t hold_ = 0;
  int held_ = 0;
  std::optional<End> stop_;
  std::array<std::uint8_t, kWindowMask + 1> window_{};
  std::uint32_t window_size_ = 0;
  std::uint64_t produced_ = 0;
  std::uint32_t adler_low_ = 1;
  std::uint32_t adler_high_ = 0;
};

}  // namespace

ZlibCheck check_zlib_stream(std::span<const std::uint8_t> in, std::uint64_t mark, std::uint64_t limit) {
  return Inflater(Pieces(in, false), nullptr, mark, limit).run();
}

ZlibCheck check_png_image_data(std::span<const std::uint8_t> png, std::size_t at, const PngRows& rows,
                               std::uint64_t mark, std::uint64_t limit) {
  return Inflater(Pieces(png, at), &rows, mark, limit).run();
}

}  // namespace paint16
