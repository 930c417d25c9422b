#include "devices/recording_device.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace paint16 {
namespace {
// The longest run one script line may hold; longer runs take several lines.
constexpr long kMaxRun = 1'000'000'000;
constexpr std::string_view kScriptHeader = "# paint16 session: mouse X Y BUTTONS [COUNT], key CODE\n";
}  // namespace

Result<std::unique_ptr<RecordingDevice>> RecordingDevice::open(
    const std::string& path, const std::function<Result<std::unique_ptr<Device>>()>& open_inner,
    std::function<void(const std::string&)> report) {
  std::unique_ptr<RecordingDevice> recorder(new RecordingDevice(path));
  recorder->report_ = std::move(report);
  OutputFile& out = recorder->out_;
  if (const Status opened = out.open(path, Fallback::kNone, Naming::kNamedWhileWritten); !opened) {
    return opened.failure();
  }
  // A script that cannot take its first line (a full disk, /dev/full, a
  // closed pipe) fails here, before any window opens.
  if (!out.write(std::string(kScriptHeader))) return out.commit(/*sync=*/false).failure();
  Result<std::unique_ptr<Device>> inner = open_inner();
  if (!inner) return fail(inner.message());
  recorder->inner_ = std::move(*inner);
  recorder->finished_ = false;
  return recorder;
}

RecordingDevice::~RecordingDevice() { finish(); }

MouseSample RecordingDevice::read_mouse() {
  MouseSample sample;
  try {
    sample = inner_->read_mouse();
  } catch (...) {
    // The session ends inside the read (window closed): keep what was read.
    finish();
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
    finish();
    throw;
  }
  if (*request == Request::kNone) {
    note_mouse(sample);
  } else {
    write_held_mouse();
    write_line(*request == Request::kUndo ? "undo\n" : "redo\n");
  }
  return sample;
}

int RecordingDevice::read_key() {
  int code = 0;
  try {
    code = inner_->read_key();
  } catch (...) {
    finish();
    throw;
  }
  write_held_mouse();
  write_line("key " + std::to_string(code) + "\n");
  return code;
}

void RecordingDevice::set_pointer_visible(bool visible) { inner_->set_pointer_visible(visible); }

void RecordingDevice::close() {
  inner_->close();
  finish();
}

bool RecordingDevice::finish() {
  if (finished_) return written_;
  finished_ = true;
  write_held_mouse();
  const Status committed = out_.commit_written(/*sync=*/false);
  if (!committed) error_ = committed.message();
  written_ = committed.ok() && written_;
  return written_;
}

// Holds the read back while equal reads follow, to write them as one line.
void RecordingDevice::note_mouse(const MouseSample& sample) {
  const bool same = held_count_ > 0 && sample.x == held_.x && sample.y == held_.y &&
                    sample.buttons == held_.buttons;
  if (!same || held_count_ == kMaxRun) {
    write_held_mouse();
    held_ = sample;
  }
  ++held_count_;
}

void RecordingDevice::write_held_mouse() {
  if (held_count_ == 0) return;
  std::string line = "mouse " + std::to_string(held_.x) + ' ' + std::to_string(held_.y) + ' ' +
                     std::to_string(held_.buttons);
  if (held_count_ > 1) line += ' ' + std::to_string(held_count_);
  write_line(line + '\n');
  held_count_ = 0;
}

void RecordingDevice::write_line(const std::string& line) {
  if (out_.write(line) || !written_) return;
  written_ = false;
  // Said now, while the user may still make room or stop; the session goes on.
  error_ = out_.write_error();
  const Status kept = out_.commit_written(/*sync=*/false);
  error_ += kept ? "; the recording stops there and keeps what it has" : "; " + kept.message();
  if (report_) {
    report_(error_);
  } else {
    std::fprintf(stderr, "paint16: %s\n", error_.c_str());
  }
}

}  // namespace paint16
