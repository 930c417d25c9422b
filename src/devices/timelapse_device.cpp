#include "devices/timelapse_device.h"

#include <utility>

#include "platform/graphics.h"

namespace paint16 {
namespace {

// The pixels of r as they are now, shown for delay_ms.
TimelapseFrame frame_of(const Rect& r, int delay_ms) {
  TimelapseFrame frame;
  frame.rect = r;
  frame.pixels.resize(static_cast<std::size_t>(r.x2 - r.x1 + 1) * static_cast<std::size_t>(r.y2 - r.y1 + 1));
  read_block(r, frame.pixels.data());
  frame.delay_ms = delay_ms;
  return frame;
}

}  // namespace

TimelapseDevice::TimelapseDevice(std::unique_ptr<Device> inner, int delay_ms, long reads_per_frame)
    : inner_(std::move(inner)), delay_ms_(delay_ms), reads_per_frame_(reads_per_frame) {}

MouseSample TimelapseDevice::read_mouse() {
  note_mouse_read();
  return inner_->read_mouse();
}

MouseSample TimelapseDevice::read_mouse_waiting(Request* request) {
  note_mouse_read();
  return inner_->read_mouse_waiting(request);
}

int TimelapseDevice::read_key() {
  if (frames_.empty()) start();
  return inner_->read_key();
}

void TimelapseDevice::step_ended() {
  if (frames_.empty()) start();
  take_frame();
}

std::vector<TimelapseFrame> TimelapseDevice::finished_frames() const {
  std::vector<TimelapseFrame> frames = frames_;
  // The session may go on (the page asks while it runs), so what changed
  // since the last frame is only looked at.
  Rect changed{};
  if (frames.empty()) {
    frames.push_back(frame_of(kScreenRect, 0));
  } else if (take_timelapse_rect(&changed, /*keep=*/true)) {
    frames.push_back(frame_of(changed, 0));
  }
  frames.back().delay_ms = kTimelapseLastFrameMs;
  return frames;
}

void TimelapseDevice::start() {
  Rect ignored{};
  take_timelapse_rect(&ignored);
  frames_.push_back(frame_of(kScreenRect, delay_ms_));
  read_generation_ = frame_generation();
}

// A frame of what changed since the last; a single pixel when nothing did,
// so that every step still shows for its delay.
void TimelapseDevice::take_frame() {
  Rect changed{};
  if (!take_timelapse_rect(&changed)) changed = {0, 0, 0, 0};
  frames_.push_back(frame_of(changed, delay_ms_));
  changed_reads_ = 0;
}

void TimelapseDevice::note_mouse_read() {
  if (frames_.empty()) {
    start();
    return;
  }
  if (reads_per_frame_ <= 0) return;
  const std::uint64_t generation = frame_generation();
  if (generation == read_generation_) return;
  read_generation_ = generation;
  if (++changed_reads_ >= reads_per_frame_) take_frame();
}

}  // namespace paint16
