/*
 * Forwards device calls to an inner device and turns the results of its reads into script lines.
 * Equal mouse reads are counted in held_ and held_count_ and written only when something else
 * follows or the script is flushed. Key, undo and redo lines write that held run out first, which
 * keeps the script in the order of the reads.
 */
#include "platform/recording_device.h"

#include <utility>

namespace paint16 {
namespace {
// The longest run one script line may hold; longer runs take several lines.
constexpr long kMaxRun = 1'000'000'000;
}  // namespace

RecordingDevice::RecordingDevice(const std::string& path,
                                 const std::function<std::unique_ptr<Device>()>& open_inner)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
  if (!out_) throw RecordingError("cannot create " + path);
  out_ << "# paint16 session: mouse X Y BUTTONS [COUNT], key CODE\n";
  inner_ = open_inner();
}

RecordingDevice::~RecordingDevice() { flush(); }

MouseSample RecordingDevice::read_mouse() {
  MouseSample sample;
  try {
    sample = inner_->read_mouse();
  } catch (...) {
    // The session ends inside the read (window closed): keep what was read.
    flush();
    throw;
  }
  note_mouse(sample);
  return sample;
}

MouseSample RecordingDevice::read_mouse_waiting(Request* request) {
  MouseSample sample;
  try {
    sample = inner_->read_mouse_waiting(request);
  } catch (...) {
    flush();
    throw;
  }
  if (*request == Request::kNone) {
    note_mouse(sample);
  } else {
    // The sample that comes with a request is returned but not written, as the replay gives a
    // request in place of a mouse read.
    write_held_mouse();
    out_ << (*request == Request::kUndo ? "undo" : "redo") << '\n';
  }
  return sample;
}

int RecordingDevice::read_key() {
  int code = 0;
  try {
    code = inner_->read_key();
  } catch (...) {
    flush();
    throw;
  }
  write_held_mouse();
  out_ << "key " << code << '\n';
  return code;
}

void RecordingDevice::set_pointer_visible(bool visible) { inner_->set_pointer_visible(visible); }

void RecordingDevice::close() {
  inner_->close();
  flush();
}

bool RecordingDevice::flush() {
  write_held_mouse();
  out_.flush();
  return static_cast<bool>(out_);
}

// Holds the read back while equal reads follow, to write them as one line.
void RecordingDevice::note_mouse(const MouseSample& sample) {
  const bool same = held_count_ > 0 && sample.x == held_.x && sample.y == held_.y &&
                    sample.buttons == held_.buttons;
  // A full run is written and the same sample starts a new one: 1,000,000,001 equal reads give a
  // line with COUNT 1000000000 and one without a count.
  if (!same || held_count_ == kMaxRun) {
    write_held_mouse();
    held_ = sample;
  }
  ++held_count_;
}

void RecordingDevice::write_held_mouse() {
  // Lets flush run again, as the destructor does after close, without writing a run twice.
  if (held_count_ == 0) return;
  out_ << "mouse " << held_.x << ' ' << held_.y << ' ' << held_.buttons;
  if (held_count_ > 1) out_ << ' ' << held_count_;
  out_ << '\n';
  held_count_ = 0;
}

}  // namespace paint16
