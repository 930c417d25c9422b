#include "devices/input_queue.h"

#include <utility>

namespace paint16 {

void InputQueue::type_ahead(KeyPress press) {
  if (keys_.size() < kTypeAhead) keys_.push_back(press);
}

bool InputQueue::take_shortcut(const KeyDown& down, int buttons) {
  return paint16::take_shortcut(down, reading_ == Reading::kKey, reading_ == Reading::kWaiting, buttons, &request_,
                                &menu_click_);
}

Request InputQueue::take_request() { return std::exchange(request_, Request::kNone); }

int InputQueue::next_key() {
  if (scan_code_pending()) return std::exchange(pending_scan_code_, -1);
  const KeyPress press = keys_.front();
  keys_.pop_front();
  if (press.kind == KeyPress::kExtended) {
    pending_scan_code_ = press.code;
    return 0;
  }
  return press.code;
}

}  // namespace paint16
