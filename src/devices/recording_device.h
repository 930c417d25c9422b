// A device that passes everything on to another one and writes down every
// mouse read and key read as a replay script, so the session can be played
// back headless with the same result. The script is written as output_file.h
// says: line by line into a new file beside its place, named `.p16-...` from
// the start and of its final mode (so a killed session keeps what it had
// recorded there), which replaces the earlier script when the session ends.
// A write that fails (a full disk) is reported at once; the script then
// ends with the last line written whole, and still replaces the earlier one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/device.h"
#include "platform/output_file.h"
#include "devices/script_writer.h"

namespace paint16 {

class RecordingDevice : public Device {
 public:
  // Opens the script at `path` for writing and writes its first line, then
  // opens the device it records with `open_inner`, so a bad path, or a file
  // that takes no data, fails before any window opens.
  // An earlier file at `path` stays as it was until the session ends, and
  // stays when the script cannot be created or written, or `open_inner`
  // fails.
  // The first failed write calls `report` with "cannot write NAME: reason,
  // ..."; without one, the message goes to standard error.
  static Result<std::unique_ptr<RecordingDevice>> open(
      const std::string& path, const std::function<Result<std::unique_ptr<Device>>()>& open_inner,
      std::function<void(const std::string&)> report = nullptr);
  // Finishes the script, as finish() does.
  ~RecordingDevice() override;
  RecordingDevice(const RecordingDevice&) = delete;
  RecordingDevice& operator=(const RecordingDevice&) = delete;

  // The inner read, written as a "mouse X Y BUTTONS [COUNT]" line; equal
  // reads in a row share one line.
  MouseSample read_mouse() override;
  // The inner read, written as read_mouse writes it, or as an "undo" or
  // "redo" line where the inner device asks for one.
  MouseSample read_mouse_waiting(Request* request) override;
  // The inner read, written as a "key CODE" line.
  int read_key() override;
  void set_pointer_visible(bool visible) override;
  void show_picture_name(std::string_view name) override { inner_->show_picture_name(name); }
  void announce(std::string_view text) override { inner_->announce(text); }
  // Closes the inner device and finishes the script.
  void close() override;

  // Writes the held-back mouse line and puts the script in place, as far
  // as it was written; false when a write or that failed. Only the first
  // call does anything.
  bool finish();
  const std::string& path() const { return path_; }
  // Why finish failed: "cannot write NAME: reason"; empty before.
  const std::string& error() const { return error_; }

 private:
  explicit RecordingDevice(const std::string& path) : path_(path) {}

  // Writes the script's lines that are whole, at once.
  void write_lines();

  std::unique_ptr<Device> inner_;
  std::string path_;
  OutputFile out_;
  bool finished_ = true;  // until open has opened the script and the inner device
  bool written_ = true;  // every write and the commit succeeded
  std::string error_;
  std::function<void(const std::string&)> report_;
  ScriptWriter script_;
};

}  // namespace paint16
