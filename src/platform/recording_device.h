// A device that passes everything on to another one and writes down every
// mouse read and key read as a replay script, so the session can be played
// back headless with the same result.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace paint16 {

// The script cannot be created or written.
struct RecordingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class RecordingDevice : public Device {
 public:
  // Creates (or empties) the script at `path`, then opens the device it
  // records with `open_inner`, so a bad path fails before any window opens.
  // Throws RecordingError, or what `open_inner` throws.
  RecordingDevice(const std::string& path, const std::function<std::unique_ptr<Device>()>& open_inner);
  // Writes what is still held back.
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
  // Closes the inner device and writes the script out.
  void close() override;

  // Writes the held-back mouse line and flushes; false once a write has failed.
  bool flush();
  const std::string& path() const { return path_; }

 private:
  void note_mouse(const MouseSample& sample);
  void write_held_mouse();

  std::unique_ptr<Device> inner_;
  std::string path_;
  std::ofstream out_;
  MouseSample held_;
  long held_count_ = 0;  // reads of held_ not yet written
};

}  // namespace paint16
