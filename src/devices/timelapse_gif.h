// A timelapse's frames as an animated GIF: the 16 colours as its one
// palette, each frame only the rectangle it changed, with the pixels that
// did not change transparent, looping for ever.
//
// Compressing the pixels is nearly all of the work, and each frame's image
// is compressed on its own, so a few worker threads compress the frames
// while they come (a session replays far faster than one thread
// compresses), and the GIF goes out in the frames' order as they are done:
// the same bytes whatever the number of workers. Memory stays bounded: when
// the frames waiting to be compressed or written hold kMostQueuedPixels
// pixels, the next batch of them waits for the oldest.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "devices/timelapse_device.h"

namespace paint16 {

class GifLzw;

// Where the GIF's bytes go, in order.
using GifOutput = std::function<void(std::span<const std::uint8_t>)>;

class TimelapseGif {
 public:
  // One worker fewer than the machine has cores (the replay takes one),
  // four at most; with none, the thread that adds the frames compresses them.
  static unsigned default_workers();
  // The pixels of the frames queued, being compressed or compressed and not
  // yet written, at most, the next batch's among them unless it is alone:
  // 4 MB, and their images, which for the worst pictures (random colours)
  // take about 0.6 bytes a pixel. Small batches are many, so that the
  // replay goes on while the first frame, the whole screen, is compressed.
  static constexpr std::size_t kMostQueuedPixels = std::size_t{4} << 20;

  explicit TimelapseGif(GifOutput out, unsigned workers = default_workers());
  ~TimelapseGif();
  TimelapseGif(const TimelapseGif&) = delete;
  TimelapseGif& operator=(const TimelapseGif&) = delete;

  // The next frame; the first is the whole screen.
  void add(const TimelapseFrame& frame);
  // Compresses and writes what is left, then the GIF's trailer. Call it once.
  void finish();

 private:
  // Frames handed to a worker together, so that a worker is woken once for
  // many small frames, and compressed one after another into `images`, each
  // image with the control block before it.
  // A cache line each, as a worker writes into its own while others read theirs.
  struct alignas(64) Batch {
    struct Frame {
      Rect rect;
      int delay_ms = 0;
    };
    std::vector<Frame> frames;
    std::vector<std::uint8_t> pixels;  // the frames', one after another, until compressed
    std::size_t pixel_count = 0;
    std::vector<std::uint8_t> images;
    bool taken = false;
    bool compressed = false;
  };

  void queue_filling();
  void write_compressed(std::unique_lock<std::mutex>& lock, std::size_t coming, bool all);
  void work();
  Batch* next_batch(std::unique_lock<std::mutex>& lock);
  static void compress(Batch* batch, GifLzw& lzw);

  GifOutput out_;
  std::unique_ptr<GifLzw> lzw_;  // for the thread that adds the frames
  std::vector<std::uint8_t> unwritten_;  // the GIF's next bytes, not yet given to out_
  std::mutex mutex_;
  std::condition_variable queued_;      // a batch to compress, or the end
  std::condition_variable compressed_;  // a batch compressed
  std::deque<Batch> batches_;  // a deque, so that a worker's batch stays put while more are queued
  std::size_t queued_pixels_ = 0;  // the pixels of the frames in batches_
  bool closing_ = false;
  Batch filling_;
  std::vector<std::thread> workers_;
};

// Encodes the frames (the first of them the whole screen) in memory, in *gif.
void encode_timelapse_gif(const std::vector<TimelapseFrame>& frames, std::vector<std::uint8_t>* gif,
                          unsigned workers = TimelapseGif::default_workers());

}  // namespace paint16
