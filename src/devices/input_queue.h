// The input that the window and the page hold alike between the program's
// reads: the type-ahead buffer with the second half of an extended key, what
// the program is reading (which decides what a shortcut does), the undo or
// redo asked for, and the click that Ctrl+S or Ctrl+O makes. Each device
// feeds it with its own events, translated into key presses and key downs.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/device.h"
#include "devices/window_keys.h"

namespace paint16 {

class InputQueue {
 public:
  // What the program is reading.
  enum class Reading { kMouse, kWaiting, kKey };
  // As many keys as the PC keyboard buffer holds.
  static constexpr std::size_t kTypeAhead = 15;

  void start_read(Reading reading) { reading_ = reading; }
  Reading reading() const { return reading_; }

  // Queues a key for a key read; a full buffer drops it, as the PC keyboard
  // buffer does.
  void type_ahead(KeyPress press);
  // Undo, redo, Save and Load from the keyboard, as take_shortcut in
  // window_keys.h says, with the buttons as they are; true when the key is
  // used up.
  bool take_shortcut(const KeyDown& down, int buttons);
  // Whether more events may be handled before the program reads: not while
  // a request or the menu click's press waits to be read.
  bool takes_events() const { return request_ == Request::kNone && !menu_click_.pressing(); }

  // The menu click's press or release has yet to be read.
  bool click_pending() const { return menu_click_.pending(); }
  // The undo or redo asked for, kNone when none; asked once.
  Request take_request();
  // What a mouse read gives: the menu click's press or release, else the pointer.
  MouseSample next_mouse(const MouseSample& pointer) { return menu_click_.next(pointer); }
  // The second half of an extended key waits: a key read gives it at once.
  bool scan_code_pending() const { return pending_scan_code_ >= 0; }
  // A key read would not wait.
  bool has_key() const { return scan_code_pending() || !keys_.empty(); }
  // The next code for a key read; has_key() must hold. An extended key
  // gives 0, then its scan code.
  int next_key();

 private:
  Reading reading_ = Reading::kMouse;
  Request request_ = Request::kNone;
  MenuClick menu_click_;
  std::deque<KeyPress> keys_;
  int pending_scan_code_ = -1;
};

}  // namespace paint16
