// A timelapse's frames as an animated GIF: the 16 colours as its one
// palette, each frame only the rectangle it changed, with the pixels that
// did not change transparent, looping for ever.
//
// Compressing the pixels is nearly all of the work, and each frame's image
// is compressed on its own, so a few worker threads compress the frames
// while they come (a session replays far faster than one thread
// compresses), and the GIF goes out in the frames' order as they are done:
// the same bytes whatever the number of workers. Memory stays bounded: when
// kMostBatches batches wait to be compressed or written, the next frame
// waits for the oldest.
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
  // Batches of frames queued, compressed or being compressed, and not yet
  // written, at most: about 7 MB of pixels and images at worst.
  static constexpr std::size_t kMostBatches = 8;

  // The GIF's header goes to `out` at once.
  explicit TimelapseGif(GifOutput out, unsigned workers = default_workers());
  ~TimelapseGif();
  TimelapseGif(const TimelapseGif&) = delete;
  TimelapseGif& operator=(const TimelapseGif&) = delete;

  // The next frame; the first is the whole screen.
  void add(TimelapseFrame frame);
  // Compresses and writes what is left, then the GIF's trailer. Call it once.
  void finish();

 private:
  // Frames handed to a worker together, so that a worker is woken once for
  // many small frames, and compressed one after another into `images`, each
  // image with the control block before it.
  struct Batch {
    std::vector<TimelapseFrame> frames;  // their pixels go once compressed
    std::size_t pixels = 0;
    std::vector<std::uint8_t> images;
    bool taken = false;
    bool compressed = false;
  };

  void queue_filling();
  void write_compressed(std::unique_lock<std::mutex>& lock, std::size_t keep);
  void work();
  Batch* next_batch(std::unique_lock<std::mutex>& lock);
  static void compress(Batch* batch, GifLzw& lzw);

  GifOutput out_;
  std::unique_ptr<GifLzw> lzw_;  // for the thread that adds the frames
  std::mutex mutex_;
  std::condition_variable queued_;      // a batch to compress, or the end
  std::condition_variable compressed_;  // a batch compressed
  std::deque<Batch> batches_;  // a deque, so that a worker's batch stays put while more are queued
  bool closing_ = false;
  Batch filling_;
  std::vector<std::thread> workers_;
};

// Encodes the frames (the first of them the whole screen) in memory, in *gif.
void encode_timelapse_gif(const std::vector<TimelapseFrame>& frames, std::vector<std::uint8_t>* gif,
                          unsigned workers = TimelapseGif::default_workers());

}  // namespace paint16
