// A timelapse's frames as an animated GIF, written with giflib: the 16
// colours as its one palette, each frame only the rectangle it changed,
// looping for ever.
//
// Compressing the pixels is nearly all of the work, and each frame's image
// is compressed on its own, so a few worker threads compress the frames
// while they come (a session replays far faster than one thread
// compresses), and the GIF is put together in the frames' order at the
// end: the same bytes whatever the number of workers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "devices/timelapse_device.h"

namespace paint16 {

class TimelapseGif {
 public:
  // One worker fewer than the machine has cores (the replay takes one),
  // four at most; with none, finish() compresses every frame itself.
  static unsigned default_workers();

  explicit TimelapseGif(unsigned workers = default_workers());
  ~TimelapseGif();
  TimelapseGif(const TimelapseGif&) = delete;
  TimelapseGif& operator=(const TimelapseGif&) = delete;

  // The next frame; the first is the whole screen.
  void add(TimelapseFrame frame);
  // Waits for the workers and puts the GIF of every frame added in *gif.
  // Call it once.
  Status finish(std::vector<std::uint8_t>* gif);

 private:
  // Frames handed to a worker together, so that a worker is woken once for
  // many small frames, and compressed one after another into `images`.
  struct Batch {
    struct Frame {
      Rect rect;
      int delay_ms = 0;
      std::size_t image_end = 0;  // where its image ends in `images`
    };
    std::vector<Frame> frames;
    std::vector<std::uint8_t> pixels;  // the frames' pixels, one frame after another
    std::vector<std::uint8_t> images;
    Status compressed = done();
  };

  void queue_filling();
  void work();
  Batch* next_batch();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Batch> batches_;  // a deque, so that a worker's batch stays put while more are queued
  std::size_t next_ = 0;       // the first batch no worker has taken
  bool closing_ = false;
  Batch filling_;
  std::vector<std::thread> workers_;
};

// Encodes the frames (the first of them the whole screen) in memory, in *gif.
Status encode_timelapse_gif(const std::vector<TimelapseFrame>& frames, std::vector<std::uint8_t>* gif,
                            unsigned workers = TimelapseGif::default_workers());
// Finishes the GIF and writes it to `path` as output_file.h says.
Status write_timelapse_gif(const std::string& path, TimelapseGif& gif);

}  // namespace paint16
