#include "devices/timelapse_device.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/graphics.h"

namespace paint16 {
namespace {

// The pixels of r as they are now, shown for delay_ms.
TimelapseFrame frame_of(const Rect& r, int delay_ms) {
  TimelapseFrame frame;
  frame.rect = r;
  frame.pixels.resize(r.area());
  read_block(r, frame.pixels.data());
  frame.delay_ms = delay_ms;
  return frame;
}

// The pixels of r as they are now, each that `shown` shows already marked so.
TimelapseFrame changed_frame_of(const Rect& r, const Framebuffer& shown, int delay_ms) {
  TimelapseFrame frame;
  frame.rect = r;
  frame.delay_ms = delay_ms;
  frame.pixels.resize(r.area());
  const auto width = static_cast<std::size_t>(r.width());
  std::uint8_t* out = frame.pixels.data();
  for (int y = r.y1; y <= r.y2; ++y, out += width) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(r.x1);
    const std::uint8_t* now = framebuffer().data() + row;
    const std::uint8_t* before = shown.data() + row;
    for (std::size_t x = 0; x < width; ++x) {
      out[x] = static_cast<std::uint8_t>(now[x] | (now[x] == before[x] ? kTimelapseUnchanged : 0));
    }
  }
  return frame;
}

// The smallest rectangle that holds every pixel of r in which the screen
// differs from `shown`; false when none does. Drawing notes more than it
// changes: a stroke drawn again over itself, a rubber band taken back.
bool differing_part(const Rect& r, const Framebuffer& shown, Rect* part) {
  *part = bounding_difference(framebuffer(), shown, r);
  return !part->empty();
}

// Puts the screen's pixels of r in `shown`, as a viewer of the frame of r shows them.
void show_part(Framebuffer& shown, const Rect& r) {
  const auto width = static_cast<std::size_t>(r.width());
  for (int y = r.y1; y <= r.y2; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(r.x1);
    std::copy_n(framebuffer().data() + row, width, shown.data() + row);
  }
}

}  // namespace

TimelapseDevice::TimelapseDevice(std::unique_ptr<Device> inner, int delay_ms, long reads_per_frame,
                                 TimelapseSink sink)
    : inner_(std::move(inner)), delay_ms_(delay_ms), reads_per_frame_(reads_per_frame), sink_(std::move(sink)) {}

MouseSample TimelapseDevice::read_mouse() {
  note_mouse_read();
  return inner_->read_mouse();
}

MouseSample TimelapseDevice::read_mouse_waiting(Request* request) {
  note_mouse_read();
  return inner_->read_mouse_waiting(request);
}

int TimelapseDevice::read_key() {
  if (!started_) start();
  return inner_->read_key();
}

void TimelapseDevice::step_ended() {
  if (!started_) start();
  take_frame();
}

// The session may go on (the page asks while it runs), so what changed
// since the last frame is only looked at.
std::optional<TimelapseFrame> TimelapseDevice::final_frame() const {
  Rect noted{}, changed{};
  if (!started_) return frame_of(kScreenRect, 0);
  if (changes_.peek(&noted) && differing_part(noted, shown_, &changed)) {
    return changed_frame_of(changed, shown_, 0);
  }
  return std::nullopt;
}

std::vector<TimelapseFrame> TimelapseDevice::finished_frames() const {
  std::vector<TimelapseFrame> frames = frames_;
  if (std::optional<TimelapseFrame> last = final_frame()) frames.push_back(std::move(*last));
  frames.back().delay_ms = kTimelapseLastFrameMs;
  return frames;
}

void TimelapseDevice::finish() {
  if (std::optional<TimelapseFrame> last = final_frame()) keep(std::move(*last));
  held_->delay_ms = kTimelapseLastFrameMs;
  sink_(std::move(*held_));
  held_.reset();
}

void TimelapseDevice::keep(TimelapseFrame frame) {
  if (!sink_) {
    frames_.push_back(std::move(frame));
    return;
  }
  if (held_) sink_(std::move(*held_));
  held_ = std::move(frame);
}

void TimelapseDevice::start() {
  started_ = true;
  changes_.open();
  shown_ = framebuffer();
  keep(frame_of(kScreenRect, delay_ms_));
  read_generation_ = frame_generation();
}

// A frame of what changed since the last; a single pixel when nothing did,
// so that every step still shows for its delay.
void TimelapseDevice::take_frame() {
  Rect noted{}, changed{};
  if (!changes_.take(&noted) || !differing_part(noted, shown_, &changed)) changed = {0, 0, 0, 0};
  keep(changed_frame_of(changed, shown_, delay_ms_));
  show_part(shown_, changed);
  changed_reads_ = 0;
}

void TimelapseDevice::note_mouse_read() {
  if (!started_) {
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
