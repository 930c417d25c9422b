#include "devices/timelapse_gif.h"

#include <algorithm>
#include <array>
#include <bit>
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
    std::array<std::uint8_t, 2 * kSymbols> first{}, second{};
    for (unsigned p = 0; p < 2 * kSymbols; ++p) {
      const unsigned colour = p % kSymbols;
      const bool left = p >= kSymbols && transparency;
      first[p] = static_cast<std::uint8_t>(left ? transparent : colour);
      second[p] = static_cast<std::uint8_t>(left && colour < 1U << root_bits ? colour : first[p]);
    }
    const std::size_t start = out->size();
    const int skipped = transparency ? static_cast<int>(transparent) : -1;
    put_data(pixels, root_bits, first, second, skipped, /*runs=*/false, out);
    if (transparency && pixels.size() >= kRunsTrialPixels) {
      put_data(pixels, root_bits, first, second, skipped, /*runs=*/true, &runs_);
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
  using Choices = std::array<std::uint8_t, 2 * kSymbols>;

  // The data with codes of root_bits + 1 bits and more: each pixel as
  // `first` says, or as `second` where the table holds the string so
  // continued; with `runs`, as `second` where that repeats the pixel
  // before, and never else. Where `first` makes each unchanged pixel
  // `transparent`, a string of that index alone goes along unchanged
  // pixels without a lookup for each.
  void put_data(std::span<const std::uint8_t> pixels, int root_bits, const Choices& first, const Choices& second,
                int transparent, bool runs, std::vector<std::uint8_t>* out) {
    const unsigned clear = 1U << root_bits;
    const unsigned end_code = clear + 1;
    out->push_back(static_cast<std::uint8_t>(root_bits));
    SubBlocks data(out);
    unsigned next = 0;
    int bits = root_bits + 1;
    // A full table is kept while it compresses the pixels at least as well
    // as it did while it filled; a fresh one starts with short codes again.
    std::size_t filling_pixels = 0, filling_codes = 0, window_pixels = 0, window_codes = 0;
    // run_codes_[n] is the code of n transparent pixels, for n up to longest_run.
    std::size_t longest_run = 1;
    run_codes_[1] = static_cast<std::uint16_t>(transparent);
    const auto restart = [&] {
      data.put(clear, bits);
      std::fill_n(next_.get(), static_cast<std::size_t>(clear) * kSymbols, std::uint16_t{0});
      next = end_code + 1;
      bits = root_bits + 1;
      filling_pixels = filling_codes = window_pixels = window_codes = 0;
      longest_run = 1;
    };
    const auto run_of = [transparent](unsigned symbol) { return static_cast<int>(symbol) == transparent ? 1 : 0; };
    restart();
    unsigned prefix = first[pixels[0]];
    std::size_t run = run_of(prefix);  // the prefix's length while it is transparent pixels alone, else 0
    unsigned last = prefix;
    std::size_t code_start = 0;
    for (std::size_t i = 1; i < pixels.size(); ++i) {
      if (run != 0 && run < longest_run && pixels[i] >= kSymbols) {
        const std::size_t end = std::min(pixels.size(), i + (longest_run - run));
        std::size_t j = i;
        while (j < end && pixels[j] >= kSymbols) ++j;
        run += j - i;
        prefix = run_codes_[run];
        i = j - 1;
        continue;
      }
      const std::uint8_t value = pixels[i];
      unsigned pixel = first[value];
      if (runs && second[value] == last) pixel = last;
      last = pixel;
      std::uint16_t& longer = next_[prefix * kSymbols + pixel];
      if (longer != 0) {
        prefix = longer;
        run = run != 0 && run_of(pixel) ? run + 1 : 0;
        continue;
      }
      if (const std::uint16_t other = next_[prefix * kSymbols + second[value]]; !runs && other != 0) {
        prefix = other;
        run = 0;
        continue;
      }
      data.put(prefix, bits);
      const std::size_t covered = i - code_start;
      code_start = i;
      if (next < kCodes) {
        // The decoder makes this code one code later, when it reads the
        // next one at the wider size.
        if (next == 1U << bits) ++bits;
        longer = static_cast<std::uint16_t>(next);
        std::fill_n(next_.get() + static_cast<std::size_t>(next) * kSymbols, kSymbols, std::uint16_t{0});
        if (run != 0 && run_of(pixel)) run_codes_[longest_run = run + 1] = longer;
        ++next;
        filling_pixels += covered;
        ++filling_codes;
      } else {
        window_pixels += covered;
        if (++window_codes == kWindow) {
          if (window_pixels * filling_codes < filling_pixels * kWindow) restart();
          window_pixels = window_codes = 0;
        }
      }
      prefix = pixel;
      run = run_of(pixel);
    }
    data.put(prefix, bits);
    data.put(end_code, bits);
    data.end();
  }

  std::unique_ptr<std::uint16_t[]> next_{new std::uint16_t[kCodes * kSymbols]};
  std::array<std::uint16_t, kCodes + 1> run_codes_{};
  std::vector<std::uint8_t> runs_;  // the second try's data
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
