// The browser device: the framebuffer on the page's canvas, the pointer and
// the keyboard from the page's events, with the window's key codes and its
// PC-style type-ahead buffer. Reads that find nothing new wait for the next
// event through Asyncify, so the page stays idle between events. It also
// records the session as a replay script and serves the page's requests
// (file list, import, export) at points where the program is waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/framebuffer.h"
#include "devices/input_queue.h"
#include "devices/script_writer.h"
#include "devices/web_keys.h"
#include "devices/window_keys.h"

namespace paint16 {

// What the page asked for: a verb and its arguments; the answer's text, or a
// message when it failed.
struct PageRequest {
  std::vector<std::string> words;
};
struct PageAnswer {
  bool ok = false;
  std::string text;
};
using PageRequestHandler = std::function<PageAnswer(const PageRequest&)>;

class WebDevice : public Device {
 public:
  WebDevice();
  WebDevice(const WebDevice&) = delete;
  WebDevice& operator=(const WebDevice&) = delete;

  // The pointer and buttons after the events that have arrived; every press
  // and release is seen by at least one read. With nothing new it presents
  // what changed and waits for the next event, at most kIdleWaitMs.
  MouseSample read_mouse() override { return read_pointer(Reading::kMouse, nullptr); }
  // As read_mouse, or an undo or redo asked for with Ctrl+Z, Ctrl+Y or
  // Ctrl+Shift+Z; Ctrl+S and Ctrl+O give a click on Save or Load.
  MouseSample read_mouse_waiting(Request* request) override { return read_pointer(Reading::kWaiting, request); }
  // Presents what changed, then waits for a key unless one is typed ahead.
  int read_key() override;
  void set_pointer_visible(bool visible) override;
  // The page's title, as the window's.
  void show_picture_name(std::string_view name) override;
  // Into the page's live region.
  void announce(std::string_view text) override;
  // Shows the last frame and tells the page; later reads end the session.
  void close() override;

  // Who answers the page's requests; none are served until it is set.
  void set_request_handler(PageRequestHandler handler) { handler_ = std::move(handler); }
  // After the session: tells the page how it ended and serves its requests for good.
  [[noreturn]] void serve_after_session(int status);

  // The session so far as a replay script, as --record writes it.
  std::string recording() const;

 private:
  static constexpr int kIdleWaitMs = 50;

  using Reading = InputQueue::Reading;

  MouseSample read_pointer(Reading reading, Request* request);
  // Handles queued events until none is left or a button changed; true when any was handled.
  bool handle_queued_events();
  void handle_key(const WebKeyEvent& event);
  void serve_requests();
  // Presents what changed, then waits up to timeout_ms (forever when
  // negative) for an event or a request.
  void present_and_wait(int timeout_ms);
  void present();

  bool closed_ = false;
  bool presented_ = false;
  InputQueue input_;
  MouseSample mouse_;
  std::vector<std::uint8_t> rgba_;
  ChangeAccount changes_;  // what the program drew since the last present
  PageRequestHandler handler_;

  ScriptWriter script_;
};

}  // namespace paint16
