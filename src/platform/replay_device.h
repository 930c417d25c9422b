// The headless device: mouse reads, undo and redo, key codes and screenshots
// from a script.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

namespace paint16 {

// A bad script line, as "SCRIPT:LINE: message".
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ReplayDevice : public Device {
 public:
  // Checks the whole script before anything runs; throws ScriptError.
  // `final_shot`, when not empty, is written when the session ends.
  static std::unique_ptr<ReplayDevice> from_file(const std::string& path,
                                                 const std::string& final_shot = "");
  static std::unique_ptr<ReplayDevice> from_text(std::string_view text,
                                                 const std::string& name = "script",
                                                 const std::string& final_shot = "");

  // The next mouse line's state; undo and redo lines before it are dropped.
  MouseSample read_mouse() override;
  // An undo or redo line when it comes next, or else the next mouse line's state.
  MouseSample read_mouse_waiting(Request* request) override;
  int read_key() override;
  void set_pointer_visible(bool visible) override { pointer_visible_ = visible; }
  void close() override;

  // From now on a relative shot or final shot path names a file in `dir`,
  // so that the program may move to another directory once the script is read.
  void keep_relative_paths_in(const std::string& dir) { relative_base_ = dir; }

  bool pointer_visible() const { return pointer_visible_; }
  std::size_t mouse_reads() const { return mouse_reads_; }
  std::size_t key_reads() const { return key_reads_; }

 private:
  // A mouse line, or an undo or redo line (request not kNone, count 1).
  struct MouseRun {
    MouseSample sample;
    long count;
    Request request = Request::kNone;
  };
  struct Shot {
    std::string path;
    std::size_t mouse_before;  // mouse reads, undo and redo lines that must be consumed first
    std::size_t keys_before;   // key reads that must be consumed first
  };

  MouseSample take_mouse_read();
  void write_shot(const std::string& path);
  void write_due_shots();
  void write_remaining_shots();
  // Out of input: the remaining shots are written and the session ends.
  [[noreturn]] void finish();

  std::deque<MouseRun> mouse_;
  std::deque<int> keys_;
  std::vector<Shot> shots_;
  std::size_t next_shot_ = 0;
  std::string final_shot_;
  std::string relative_base_;  // empty: the current directory
  std::size_t mouse_reads_ = 0;
  std::size_t mouse_taken_ = 0;  // mouse reads, and undo and redo lines consumed or dropped
  std::size_t key_reads_ = 0;
  bool pointer_visible_ = false;
  bool closed_ = false;
  bool shot_failed_ = false;
};

}  // namespace paint16
