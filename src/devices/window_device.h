// The interactive device: a window that shows the framebuffer scaled to fit,
// with the system cursor as the mouse pointer and a PC-style type-ahead
// buffer for the keyboard. This header knows nothing of SDL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/result.h"
#include "platform/device.h"

namespace paint16 {

struct WindowOptions {
  int scale = 0;  // 0: the largest factor that fits the display
  bool fullscreen = false;
  // Called when the session must end at once, from inside the device: the
  // display connection broke, or a second ending signal (or one second after
  // the first) cut it while the program did not come to a read. It must end
  // the program; the window cannot be used or closed after it.
  std::function<void()> end_at_once;
};

// What the window did, for --stats.
struct WindowStats {
  std::size_t mouse_reads = 0;
  std::size_t key_reads = 0;
  std::size_t frames_presented = 0;
  std::size_t rects_presented = 0;
  std::size_t pixels_presented = 0;  // screen pixels converted and shown
  double seconds_waiting = 0;
  // Input to screen: one sample for each input (a move, a press, a key)
  // whose answer changed the screen, from the moment the device took the
  // input from the display to the moment the display had taken the frame
  // that shows its answer.
  std::size_t latency_samples = 0;
  double latency_total_ms = 0;
  double latency_max_ms = 0;
  // The samples counted in steps of kLatencyStepMs; the last counts all longer ones.
  static constexpr double kLatencyStepMs = 0.02;
  std::array<std::uint32_t, 1000> latency_counts{};
  // When the first frame was on screen, in seconds of the system's monotonic
  // clock (the one std::chrono::steady_clock reads), so that another process
  // can tell how long after the launch it came; 0 before it.
  double first_frame_clock_s = 0;
};

// The latency below which a share `fraction` (0.5 for the median) of the
// samples fall, to the step; 0 without samples.
double latency_percentile_ms(const WindowStats& stats, double fraction);

// Opens the window titled "NONAME - paint16", or says why no window can be
// had. The device keeps *stats up to date; it must outlive the device.
Result<std::unique_ptr<Device>> open_window_device(const WindowOptions& options, WindowStats* stats);

}  // namespace paint16
