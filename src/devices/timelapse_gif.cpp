#include "devices/timelapse_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "platform/graphics.h"
#include "platform/output_file.h"

namespace paint16 {
namespace {

// The 16 colours take 4 bits a pixel.
constexpr int kColourBits = 4;
// About a quarter of a millisecond of compressing: enough to be worth
// waking a worker for.
constexpr std::size_t kBatchPixels = std::size_t{1} << 15;
// Beyond four, the first frame, the whole screen, which one worker
// compresses alone, takes about as long as all the others together.
constexpr unsigned kMostWorkers = 4;

Status gif_failure(int error) { return fail(std::string("cannot encode the GIF: ") + GifErrorString(error)); }

// A giflib encoder of the whole screen with the 16 colours, whose bytes go
// to the buffer it is told, which may change from one image to the next.
class GifWriter {
 public:
  explicit GifWriter(std::vector<std::uint8_t>* out) : out_(out) {
    int error = 0;
    gif_ = EGifOpen(this, &GifWriter::append, &error);
    if (gif_ == nullptr) {
      opened_ = gif_failure(error);
      return;
    }
    EGifSetGifVersion(gif_, true);
    GifColorType colours[16];
    for (std::size_t i = 0; i < kPalette.size(); ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
    ColorMapObject* palette = GifMakeMapObject(16, colours);
    const bool described = palette != nullptr &&
                           EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, kColourBits, 0, palette) == GIF_OK;
    GifFreeMapObject(palette);  // giflib keeps its own copy
    if (!described) opened_ = gif_failure(palette == nullptr ? E_GIF_ERR_NOT_ENOUGH_MEM : gif_->Error);
  }
  ~GifWriter() {
    std::vector<std::uint8_t> nowhere;
    write_to(&nowhere);
    (void)close();
  }
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  const Status& opened() const { return opened_; }
  GifFileType* gif() { return gif_; }
  Status failure() const { return gif_failure(gif_->Error); }
  void write_to(std::vector<std::uint8_t>* out) { out_ = out; }

  // Ends the GIF with its trailer.
  Status close() {
    if (gif_ == nullptr) return opened_;
    int error = 0;
    const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    return closed ? done() : gif_failure(error);
  }

 private:
  // Called from giflib's C code, which no exception may cross: a buffer that
  // cannot grow is a failed write.
  static int append(GifFileType* gif, const GifByteType* bytes, int length) {
    std::vector<std::uint8_t>* out = static_cast<GifWriter*>(gif->UserData)->out_;
    try {
      out->insert(out->end(), bytes, bytes + length);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return length;
  }

  std::vector<std::uint8_t>* out_;
  GifFileType* gif_ = nullptr;
  Status opened_ = done();
};

// The application extension that makes a browser loop the animation for ever.
bool put_loop_forever(GifFileType* gif) {
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kForever[] = {1, 0, 0};  // sub-block 1: a loop count of 0
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kForever, kForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Each frame stays on screen under the next, which draws only its rectangle.
bool put_delay(GifFileType* gif, int delay_ms) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = (delay_ms + 5) / 10;  // hundredths of a second
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK;
}

bool put_image(GifFileType* gif, const Rect& rect, const std::uint8_t* pixels) {
  const int width = rect.x2 - rect.x1 + 1;
  const int height = rect.y2 - rect.y1 + 1;
  // giflib takes the pixels as not const, and does not change them.
  return EGifPutImageDesc(gif, rect.x1, rect.y1, width, height, false, nullptr) == GIF_OK &&
         EGifPutLine(gif, const_cast<GifPixelType*>(pixels), width * height) == GIF_OK;
}

}  // namespace

unsigned TimelapseGif::default_workers() {
  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1U);
  return std::min(cores - 1, kMostWorkers);
}

TimelapseGif::TimelapseGif(unsigned workers) {
  try {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back(&TimelapseGif::work, this);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: finish() does what they leave.
  }
}

TimelapseGif::~TimelapseGif() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = batches_.size();  // unfinished: what is queued is of no use
    closing_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TimelapseGif::add(TimelapseFrame frame) {
  filling_.frames.push_back({frame.rect, frame.delay_ms, 0});
  filling_.pixels.insert(filling_.pixels.end(), frame.pixels.begin(), frame.pixels.end());
  if (filling_.pixels.size() >= kBatchPixels) queue_filling();
}

void TimelapseGif::queue_filling() {
  if (filling_.frames.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batches_.push_back(std::move(filling_));
  }
  filling_ = Batch{};
  queued_.notify_one();
}

// The next batch no worker has taken, waiting for one until finish() says
// no more will come; none then.
TimelapseGif::Batch* TimelapseGif::next_batch() {
  std::unique_lock<std::mutex> lock(mutex_);
  queued_.wait(lock, [this] { return next_ < batches_.size() || closing_; });
  if (next_ == batches_.size()) return nullptr;
  return &batches_[next_++];
}

void TimelapseGif::work() {
  std::vector<std::uint8_t> header;  // each worker's header and trailer are its own, and go nowhere
  GifWriter writer(&header);
  while (Batch* batch = next_batch()) {
    if (!writer.opened()) {
      batch->compressed = writer.opened();
      continue;
    }
    writer.write_to(&batch->images);
    const std::uint8_t* pixels = batch->pixels.data();
    for (Batch::Frame& frame : batch->frames) {
      if (!put_image(writer.gif(), frame.rect, pixels)) {
        batch->compressed = writer.failure();
        break;
      }
      pixels += static_cast<std::size_t>(frame.rect.x2 - frame.rect.x1 + 1) * (frame.rect.y2 - frame.rect.y1 + 1);
      frame.image_end = batch->images.size();
    }
    std::vector<std::uint8_t>().swap(batch->pixels);  // compressed: only the images are still needed
  }
}

Status TimelapseGif::finish(std::vector<std::uint8_t>* gif) {
  queue_filling();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  queued_.notify_all();
  work();  // this thread helps with what is left
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();

  gif->clear();
  GifWriter writer(gif);
  if (!writer.opened()) return writer.opened();
  if (!put_loop_forever(writer.gif())) return writer.failure();
  for (const Batch& batch : batches_) {
    if (!batch.compressed) return batch.compressed;
    std::size_t image_start = 0;
    for (const Batch::Frame& frame : batch.frames) {
      if (!put_delay(writer.gif(), frame.delay_ms)) return writer.failure();
      gif->insert(gif->end(), batch.images.begin() + image_start, batch.images.begin() + frame.image_end);
      image_start = frame.image_end;
    }
  }
  return writer.close();
}

Status encode_timelapse_gif(const std::vector<TimelapseFrame>& frames, std::vector<std::uint8_t>* gif,
                            unsigned workers) {
  TimelapseGif encoder(workers);
  for (const TimelapseFrame& frame : frames) encoder.add(frame);
  return encoder.finish(gif);
}

Status write_timelapse_gif(const std::string& path, TimelapseGif& gif) {
  std::vector<std::uint8_t> bytes;
  if (Status encoded = gif.finish(&bytes); !encoded) return encoded;
  return write_output_file(path, bytes, /*sync=*/false);
}

}  // namespace paint16
