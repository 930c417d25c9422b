// The window's figure of input to screen: when each input arrived, and how
// long after it the display had taken the frame that shows its answer. The
// program has drawn its answer to an input by the read after the one that
// brought it.
#pragma once

#include <chrono>
#include <vector>

#include "devices/window_device.h"

namespace paint16 {

class LatencyMeter {
 public:
  using Clock = std::chrono::steady_clock;

  // An input taken from the display now.
  void note_input();
  // A read starts: the inputs of the read before are answered by the next
  // frame, unless the screen has no frame pending.
  void start_read(bool frame_pending);
  // The frame presented changed no pixel: its inputs have nothing to wait for.
  void frame_unchanged() { to_show_.clear(); }
  // The display has taken a frame: counts it and the latency of each input it answers.
  void frame_shown(WindowStats* stats);

 private:
  std::vector<Clock::time_point> seen_;     // during the current read
  std::vector<Clock::time_point> to_show_;  // answered by the next frame
};

}  // namespace paint16
