#include "devices/recording_device.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace paint16 {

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
  if (!out.write(recorder->script_.take_lines())) return out.commit(/*sync=*/false).failure();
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
  script_.mouse(sample);
  write_lines();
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
    script_.mouse(sample);
  } else {
    script_.request(*request);
  }
  write_lines();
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
  script_.key(code);
  write_lines();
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
  script_.end();
  write_lines();
  const Status committed = out_.commit_written(/*sync=*/false);
  if (!committed) error_ = committed.message();
  written_ = committed.ok() && written_;
  return written_;
}

void RecordingDevice::write_lines() {
  const std::string lines = script_.take_lines();
  if (lines.empty() || out_.write(lines) || !written_) return;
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
