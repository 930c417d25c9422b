#include "devices/timelapse_gif.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/graphics.h"

namespace paint16 {
namespace {

// About a quarter of a millisecond of compressing: enough to be worth
// waking a worker for.
constexpr std::size_t kBatchPixels = std::size_t{1} << 15;
// The GIF goes out in pieces of about this many bytes: a write of each
// batch's few kilobytes would cost the replay more than they take.
constexpr std::size_t kWriteBytes = std::size_t{256} << 10;
// Beyond four, the first frame, the whole screen, which one worker
// compresses alone, takes about as long as all the others together.
constexpr unsigned kMostWorkers = 4;

void put16(std::vector<std::uint8_t>* out, int v) {
  out->push_back(static_cast<std::uint8_t>(v & 0xff));
  out->push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

// The header: the screen with the 16 colours as its palette, and the
// application extension that makes a browser loop the animation for ever.
std::vector<std::uint8_t> gif_header() {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(&out, kScreenWidth);
  put16(&out, kScreenHeight);
  // A global palette of 2^(3+1) colours, each of 4 bits' resolution.
  out.insert(out.end(), {0x80 | 0x30 | 3, 0, 0});
  for (const Rgb& c : kPalette) out.insert(out.end(), {c.r, c.g, c.b});
  static const char kNetscape[] = "NETSCAPE2.0";
  out.insert(out.end(), {0x21, 0xff, 11});
  out.insert(out.end(), kNetscape, kNetscape + 11);
  out.insert(out.end(), {3, 1, 0, 0, 0});  // sub-block 1: a loop count of 0
  return out;
}

// The image data's bytes, in sub-blocks of at most 255 after their length,
// each appended whole, so that the buffer's end moves once a block.
class SubBlocks {
 public:
  explicit SubBlocks(std::vector<std::uint8_t>* out) : out_(out) {}

  // Appends `code` in `bits` bits, lowest first.
  void put(unsigned code, int bits) {
    pending_ |= static_cast<std::uint64_t>(code) << pending_bits_;
    pending_bits_ += bits;
    while (pending_bits_ >= 8) {
      block_[++length_] = static_cast<std::uint8_t>(pending_);
      pending_ >>= 8;
      pending_bits_ -= 8;
      if (length_ == 255) flush();
    }
  }
  // The last bits, and the empty block that ends the data.
  void end() {
    if (pending_bits_ > 0) block_[++length_] = static_cast<std::uint8_t>(pending_);
    if (length_ > 0) flush();
    out_->push_back(0);
  }

 private:
  void flush() {
    block_[0] = static_cast<std::uint8_t>(length_);
    out_->insert(out_->end(), block_.begin(), block_.begin() + 1 + length_);
    length_ = 0;
  }

  std::vector<std::uint8_t>* out_;
  std::array<std::uint8_t, 256> block_{};  // its length, then its bytes
  std::size_t length_ = 0;
  std::uint64_t pending_ = 0;
  int pending_bits_ = 0;
};

// The first pixel from `at` on that was drawn, or the end: eight at a time
// while all eight were left as they were.
std::size_t next_drawn(std::span<const std::uint8_t> pixels, std::size_t at) {
  static_assert(kTimelapseUnchanged == 0x10);
  constexpr std::uint64_t kAllUnchanged = 0x1010101010101010;
  while (at + 8 <= pixels.size()) {
    std::uint64_t eight;
    std::memcpy(&eight, pixels.data() + at, 8);
    if ((~eight & kAllUnchanged) != 0) break;
    at += 8;
  }
  while (at < pixels.size() && pixels[at] >= kTimelapseUnchanged) ++at;
  return at;
}

}  // namespace

// GIF's LZW compression, with a table of each code's extensions by one
// pixel, so that a lookup is one load. A code's row is cleared when the
// code is made, so a fresh table costs only the rows of the single pixels.
class GifLzw {
 public:
  // Appends the image data of a frame's pixels and gives the index that
  // stands for a pixel left as it is, or -1 for none. That is the lowest
  // colour the frame does not draw, where one is left and a pixel is left
  // as it is: those pixels then compress to almost nothing, and the codes
  // start at the fewest bits that hold the largest index used. The data is
  // made with each unchanged pixel that index, or its own colour where that
  // continues the string the table holds; and for a frame of
  // kRunsTrialPixels or more, again with an unchanged pixel its own colour
  // where that goes on with the colour of the pixel before it, and the
  // shorter kept.
  int compress(std::span<const std::uint8_t> pixels, std::vector<std::uint8_t>* out) {
    std::array<bool, 2 * kSymbols> present{};
    for (const std::uint8_t p : pixels) present[p] = true;
    std::uint32_t seen = 0;  // the colours drawn, then those of the pixels left as they are
    for (unsigned p = 0; p < present.size(); ++p) seen |= present[p] ? 1U << p : 0;
    const unsigned drawn = seen & 0xffff;
    const unsigned unchanged = seen >> 16;
    const bool transparency = unchanged != 0 && drawn != 0xffff;
    const unsigned transparent = transparency ? static_cast<unsigned>(std::countr_one(drawn)) : 0;
    const unsigned used = drawn | (transparency ? 1U << transparent : unchanged);
    const int root_bits = std::max(2, static_cast<int>(std::bit_width(std::bit_width(used) - 1U)));
    // For each pixel value, the index it is first written as, and the other it may be.
    Choices first{}, second{};
    for (unsigned p = 0; p < 2 * kSymbols; ++p) {
      const unsigned colour = p % kSymbols;
      const bool left = p >= kSymbols && transparency;
      first[p] = static_cast<std::uint8_t>(left ? transparent : colour);
      second[p] = static_cast<std::uint8_t>(left && colour < 1U << root_bits ? colour : first[p]);
    }
    const std::size_t start = out->size();
    const int skipped = transparency ? static_cast<int>(transparent) : -1;
    put_data(pixels, root_bits, first, second, skipped, out);
    if (transparency && pixels.size() >= kRunsTrialPixels) {
      // The second try's pixels: an unchanged one that repeats the index
      // before it in its own colour is drawn so, and the others stay
      // transparent up to the next pixel drawn.
      runs_pixels_.assign(pixels.begin(), pixels.end());
      unsigned last = transparent;
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t value = pixels[i];
        if (value < kSymbols) {
          last = value;
        } else if (second[value] == last && last != transparent) {
          runs_pixels_[i] = static_cast<std::uint8_t>(last);
        } else {
          i = next_drawn(pixels, i + 1) - 1;
          last = transparent;
        }
      }
      put_data(runs_pixels_, root_bits, first, first, skipped, &runs_);
      if (runs_.size() < out->size() - start) {
        out->resize(start);
        out->insert(out->end(), runs_.begin(), runs_.end());
      }
      runs_.clear();
    }
    return transparency ? static_cast<int>(transparent) : -1;
  }

 private:
  static constexpr unsigned kCodes = 4096;  // codes of at most 12 bits
  // Smaller frames are compressed once: what a second try saves there is
  // less than a byte a frame, and costs the workers a fifth more.
  static constexpr std::size_t kRunsTrialPixels = 1024;
  static constexpr std::size_t kSymbols = 16;
  // Codes written with a full table, between looks at how well it does.
  static constexpr std::size_t kWindow = 256;
  // How far back in a string its code may end instead, where the index
  // changes; from how many pixels a frame is worth the look (the smaller
  // ones gain nothing by it); and what the code counts as, in pixels, when
  // it makes a code the table holds already: its number is lost to longer
  // strings.
  static constexpr std::size_t kLookBack = 8;
  static constexpr std::size_t kLookBackPixels = 256;
  static constexpr std::size_t kDuplicatePixels = 6;
  using Choices = std::array<std::uint8_t, 2 * kSymbols>;

  // A string the table holds, from some pixel on: the index of its first
  // pixel, its length, the codes of its last kMatchCodes prefixes
  // (codes[n % kMatchCodes] for n pixels), and how many of its first pixels
  // are transparent, their strings being those of run_codes_.
  static constexpr std::size_t kMatchCodes = 16;
  static_assert(kLookBack < kMatchCodes);
  struct Match {
    unsigned symbol = 0;
    std::size_t length = 0;
    std::size_t run = 0;
    std::array<std::uint16_t, kMatchCodes> codes{};

    unsigned code(std::size_t n) const { return codes[n % kMatchCodes]; }
  };

  // The data with codes of root_bits + 1 bits and more, each pixel as
  // `first` says or, where only that continues a string the table holds,
  // as `second`. A code is the longest string the table holds from its
  // pixel; or, in a frame of kLookBackPixels or more where that string's
  // index changes in its last kLookBack pixels, the string up to the last
  // change, when the string from there reaches further than the one after
  // the longest would (LZW's flexible parsing, with what a repeated code
  // loses counted).
  void put_data(std::span<const std::uint8_t> pixels, int root_bits, const Choices& first, const Choices& second,
                int transparent, std::vector<std::uint8_t>* out) {
    pixels_ = pixels;
    first_ = &first;
    second_ = &second;
    transparent_ = transparent;
    const unsigned clear = 1U << root_bits;
    const unsigned end_code = clear + 1;
    out->push_back(static_cast<std::uint8_t>(root_bits));
    SubBlocks data(out);
    unsigned next = 0;
    int bits = root_bits + 1;
    // A full table is kept while it compresses the pixels at least as well
    // as it did while it filled; a fresh one starts with short codes again.
    std::size_t filling_pixels = 0, filling_codes = 0, window_pixels = 0, window_codes = 0;
    run_codes_[1] = static_cast<std::uint16_t>(transparent);
    const auto restart = [&] {
      data.put(clear, bits);
      std::fill_n(next_.get(), static_cast<std::size_t>(clear) * kSymbols, std::uint16_t{0});
      next = end_code + 1;
      bits = root_bits + 1;
      filling_pixels = filling_codes = window_pixels = window_codes = 0;
      longest_run_ = 1;
    };
    restart();
    const std::size_t n = pixels.size();
    const std::size_t look_back = n >= kLookBackPixels ? kLookBack : 0;
    // The string from the pixel the next code starts at; the one after it; another tried.
    std::array<Match, 3> matches;
    Match* here = &matches[0];
    Match* after = &matches[1];
    Match* other = &matches[2];
    start_match(here, first[pixels[0]], 0);
    std::size_t at = 0;
    for (;;) {
      const std::size_t length = here->length;
      if (at + length == n) {
        data.put(here->code(length), bits);
        break;
      }
      std::size_t chosen = length;
      start_match(after, first[pixels[at + length]], at + length);
      const std::size_t shortest = length > look_back ? length - look_back : 1;
      for (std::size_t l = length - 1; l >= shortest; --l) {
        const std::size_t from = at + l;
        const unsigned symbol = first[pixels[from]];
        if (symbol == first[pixels[from - 1]]) continue;
        const bool held = next < kCodes && next_[here->code(l) * kSymbols + symbol] != 0;
        start_match(other, symbol, from);
        if (l + other->length > length + after->length + (held ? kDuplicatePixels : 0)) {
          chosen = l;
          std::swap(after, other);
        }
        break;
      }
      const unsigned code = here->code(chosen);
      data.put(code, bits);
      at += chosen;
      bool restarted = false;
      if (next < kCodes) {
        // The decoder makes this code one code later, when it reads the
        // next one at the wider size. A string it holds already keeps its
        // code, and the number goes unused.
        if (next == 1U << bits) ++bits;
        std::uint16_t& longer = next_[code * kSymbols + after->symbol];
        if (longer == 0) {
          longer = static_cast<std::uint16_t>(next);
          std::fill_n(next_.get() + static_cast<std::size_t>(next) * kSymbols, kSymbols, std::uint16_t{0});
          if (chosen <= here->run && chosen == longest_run_ && static_cast<int>(after->symbol) == transparent)
            run_codes_[++longest_run_] = longer;
        }
        ++next;
        filling_pixels += chosen;
        ++filling_codes;
      } else {
        window_pixels += chosen;
        if (++window_codes == kWindow) {
          if (window_pixels * filling_codes < filling_pixels * kWindow) {
            restart();
            restarted = true;
          }
          window_pixels = window_codes = 0;
        }
      }
      std::swap(here, after);
      if (restarted) {
        start_match(here, here->symbol, at);
      } else if (here->code(here->length) == code) {
        extend_match(here, at);  // the code just made may go on from where it ended
      }
    }
    data.put(end_code, bits);
    data.end();
  }

  // Sets *m to the longest string the table holds from pixel `from` on
  // that begins with `symbol`.
  void start_match(Match* m, unsigned symbol, std::size_t from) {
    m->symbol = symbol;
    m->length = 1;
    m->run = static_cast<int>(symbol) == transparent_ ? 1 : 0;
    m->codes[1] = static_cast<std::uint16_t>(symbol);
    extend_match(m, from);
  }

  // Lengthens *m, the string from pixel `from` on, as far as the table holds it.
  void extend_match(Match* m, std::size_t from) {
    // Copied, so that the stores below cannot be taken to change them.
    const std::uint8_t* const pixels = pixels_.data() + from;
    const std::size_t n = pixels_.size() - from;
    const Choices& first = *first_;
    const Choices& second = *second_;
    const std::uint16_t* const table = next_.get();
    const std::size_t longest_run = longest_run_;
    const auto transparent = static_cast<unsigned>(transparent_);
    std::size_t length = m->length, run = m->run;
    unsigned code = m->code(length);
    while (length < n) {
      if (run == length && length < longest_run && pixels[length] >= kSymbols) {
        // Along unchanged pixels without a lookup for each.
        const std::size_t to = next_drawn(std::span(pixels, std::min(n, longest_run)), length);
        for (std::size_t l = std::max(length + 1, to + 1 - std::min(to, kMatchCodes)); l <= to; ++l)
          m->codes[l % kMatchCodes] = run_codes_[l];
        length = run = to;
        code = run_codes_[to];
        continue;
      }
      const std::uint8_t value = pixels[length];
      unsigned longer = table[code * kSymbols + first[value]];
      if (longer != 0) {
        run += run == length && first[value] == transparent ? 1 : 0;
      } else {
        longer = table[code * kSymbols + second[value]];
        if (longer == 0) break;
      }
      code = longer;
      ++length;
      m->codes[length % kMatchCodes] = static_cast<std::uint16_t>(code);
    }
    m->length = length;
    m->run = run;
  }

  std::unique_ptr<std::uint16_t[]> next_{new std::uint16_t[kCodes * kSymbols]};
  // run_codes_[n] is the code of n transparent pixels, for n up to longest_run_.
  std::array<std::uint16_t, kCodes + 1> run_codes_{};
  std::size_t longest_run_ = 1;
  // The pixels put_data compresses and how it may give them, for the matches.
  std::span<const std::uint8_t> pixels_;
  const Choices* first_ = nullptr;
  const Choices* second_ = nullptr;
  int transparent_ = -1;
  std::vector<std::uint8_t> runs_pixels_;  // the second try's pixels
  std::vector<std::uint8_t> runs_;         // and its data
};

namespace {

// A frame's control block, then its image: it stays on screen under the
// next frame, which draws only its rectangle.
void put_frame(const Rect& r, int delay_ms, std::span<const std::uint8_t> pixels, GifLzw& lzw,
               std::vector<std::uint8_t>* out) {
  const std::size_t control = out->size();
  out->insert(out->end(), {0x21, 0xf9, 4, 1 << 2});
  put16(out, (delay_ms + 5) / 10);  // hundredths of a second
  out->insert(out->end(), {0, 0});
  out->push_back(0x2c);
  put16(out, r.x1);
  put16(out, r.y1);
  put16(out, r.width());
  put16(out, r.height());
  out->push_back(0);  // no palette of its own, not interlaced
  if (const int transparent = lzw.compress(pixels, out); transparent >= 0) {
    (*out)[control + 3] |= 1;
    (*out)[control + 6] = static_cast<std::uint8_t>(transparent);
  }
}

}  // namespace

unsigned TimelapseGif::default_workers() {
  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1U);
  return std::min(cores - 1, kMostWorkers);
}

TimelapseGif::TimelapseGif(GifOutput out, unsigned workers)
    : out_(std::move(out)), lzw_(std::make_unique<GifLzw>()), unwritten_(gif_header()) {
  try {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back(&TimelapseGif::work, this);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the thread that adds frames does what they leave.
  }
}

TimelapseGif::~TimelapseGif() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Batch& batch : batches_) batch.taken = true;  // unfinished: what is queued is of no use
    closing_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TimelapseGif::add(const TimelapseFrame& frame) {
  // Copied, so that the frame's own buffer goes on this thread, as it came.
  filling_.frames.push_back({frame.rect, frame.delay_ms});
  filling_.pixels.insert(filling_.pixels.end(), frame.pixels.begin(), frame.pixels.end());
  if (filling_.pixels.size() >= kBatchPixels) queue_filling();
}

void TimelapseGif::queue_filling() {
  if (filling_.frames.empty()) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    filling_.pixel_count = filling_.pixels.size();
    write_compressed(lock, filling_.pixel_count, /*all=*/false);
    queued_pixels_ += filling_.pixel_count;
    batches_.push_back(std::move(filling_));
  }
  filling_ = Batch{};
  queued_.notify_one();
}

// Writes the compressed batches at the front; then, while there is no room
// for `coming` more pixels among the queued ones (or for any, with `all`),
// compresses the first itself when no worker has taken it, else waits for it.
void TimelapseGif::write_compressed(std::unique_lock<std::mutex>& lock, std::size_t coming, bool all) {
  while (!batches_.empty()) {
    Batch& first = batches_.front();
    if (!first.compressed) {
      if (!all && queued_pixels_ + coming <= kMostQueuedPixels) return;
      if (first.taken) {
        compressed_.wait(lock);
        continue;
      }
      first.taken = true;
      lock.unlock();
      compress(&first, *lzw_);
      lock.lock();
      first.compressed = true;
    }
    queued_pixels_ -= first.pixel_count;
    const std::vector<std::uint8_t> images = std::move(first.images);
    batches_.pop_front();
    lock.unlock();
    unwritten_.insert(unwritten_.end(), images.begin(), images.end());
    if (unwritten_.size() >= kWriteBytes) {
      out_(unwritten_);
      unwritten_.clear();
    }
    lock.lock();
  }
}

// The first batch no worker has taken, waiting for one until finish() says
// no more will come; none then.
TimelapseGif::Batch* TimelapseGif::next_batch(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    for (Batch& batch : batches_) {
      if (!batch.taken) {
        batch.taken = true;
        return &batch;
      }
    }
    if (closing_) return nullptr;
    queued_.wait(lock);
  }
}

void TimelapseGif::work() {
  GifLzw lzw;
  std::unique_lock<std::mutex> lock(mutex_);
  while (Batch* batch = next_batch(lock)) {
    lock.unlock();
    compress(batch, lzw);
    lock.lock();
    batch->compressed = true;
    compressed_.notify_one();
  }
}

void TimelapseGif::compress(Batch* batch, GifLzw& lzw) {
  std::span<const std::uint8_t> pixels = batch->pixels;
  for (const Batch::Frame& frame : batch->frames) {
    const std::size_t area = frame.rect.area();
    put_frame(frame.rect, frame.delay_ms, pixels.first(area), lzw, &batch->images);
    pixels = pixels.subspan(area);
  }
  std::vector<std::uint8_t>().swap(batch->pixels);  // compressed: only the images are still needed
}

void TimelapseGif::finish() {
  queue_filling();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  queued_.notify_all();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    write_compressed(lock, 0, /*all=*/true);
  }
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  unwritten_.push_back(0x3b);  // the trailer
  out_(unwritten_);
  unwritten_.clear();
}

void encode_timelapse_gif(const std::vector<TimelapseFrame>& frames, std::vector<std::uint8_t>* gif,
                          unsigned workers) {
  gif->clear();
  const auto append = [gif](std::span<const std::uint8_t> bytes) { gif->insert(gif->end(), bytes.begin(), bytes.end()); };
  TimelapseGif encoder(append, workers);
  for (const TimelapseFrame& frame : frames) encoder.add(frame);
  encoder.finish();
}

}  // namespace paint16
