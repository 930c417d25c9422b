// A device that passes everything on to another one and keeps the frames of
// a timelapse of the session's screen: the screen at the first read, then
// the rectangle that changed each time a step of the picture ends (the
// shell tells it) and, when asked, every so many mouse reads in which the
// screen changed. The frames are what --timelapse writes as a GIF and the
// page's "timelapse GIF" encodes: kept for the page, which asks for them
// while the session goes on, or handed to a sink as they are taken, so
// that the GIF can be encoded while the session replays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "platform/device.h"
#include "platform/framebuffer.h"

namespace paint16 {

// How long each frame shows unless asked otherwise, and the last one, so
// that the finished picture can be seen.
inline constexpr int kTimelapseDelayMs = 100;
inline constexpr int kTimelapseLastFrameMs = 2000;

// Added to a frame's pixel that the frames before it show already, in that
// colour: the GIF may draw it, or leave it as it is, whichever compresses better.
inline constexpr std::uint8_t kTimelapseUnchanged = 0x10;

// One frame: the pixels of `rect` (corners included) row by row, drawn over
// the frames before it, then shown for delay_ms.
struct TimelapseFrame {
  Rect rect{0, 0, -1, -1};
  std::vector<std::uint8_t> pixels;
  int delay_ms = 0;
};

// Where the frames go when they are not kept, in their order.
using TimelapseSink = std::function<void(TimelapseFrame&&)>;

class TimelapseDevice : public Device {
 public:
  // Frames are shown for delay_ms each; with reads_per_frame above 0, a
  // frame is also taken at every reads_per_frame-th mouse read that finds
  // the screen changed since the read before. With a sink, the frames go
  // there instead of being kept; each is handed on once the next is taken,
  // when its delay is settled.
  TimelapseDevice(std::unique_ptr<Device> inner, int delay_ms, long reads_per_frame, TimelapseSink sink = {});

  MouseSample read_mouse() override;
  MouseSample read_mouse_waiting(Request* request) override;
  int read_key() override;
  void set_pointer_visible(bool visible) override { inner_->set_pointer_visible(visible); }
  void show_picture_name(std::string_view name) override { inner_->show_picture_name(name); }
  void announce(std::string_view text) override { inner_->announce(text); }
  void close() override { inner_->close(); }

  // A step of the picture ended: takes a frame of the screen now.
  void step_ended();
  // The frames so far and the screen as it is now, the last of them held
  // for kTimelapseLastFrameMs. The first frame is the whole screen.
  std::vector<TimelapseFrame> finished_frames() const;
  // With a sink, once the session is over: hands it the rest, as
  // finished_frames() would end.
  void finish();

  Device& inner() { return *inner_; }

 private:
  // The frame before any read: the whole screen.
  void start();
  void take_frame();
  void note_mouse_read();
  void keep(TimelapseFrame frame);
  // The frame that ends the timelapse, unless the last one taken already
  // shows the screen as it is now.
  std::optional<TimelapseFrame> final_frame() const;

  std::unique_ptr<Device> inner_;
  int delay_ms_;
  long reads_per_frame_;
  long changed_reads_ = 0;             // mouse reads that found a change, since the last frame they took
  std::uint64_t read_generation_ = 0;  // the framebuffer's generation at the last mouse read
  bool started_ = false;
  Framebuffer shown_{};  // the screen as the frames so far show it
  ChangeAccount changes_;  // what changed since the last frame
  TimelapseSink sink_;
  std::vector<TimelapseFrame> frames_;   // without a sink
  std::optional<TimelapseFrame> held_;  // with one: the last frame taken, not yet handed on
};

}  // namespace paint16
