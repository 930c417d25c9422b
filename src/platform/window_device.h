// The interactive device: an SDL2 window that shows the framebuffer scaled
// by a whole factor, with the system cursor as the mouse pointer and a
// PC-style type-ahead buffer for the keyboard.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/graphics.h"

namespace paint16 {

// Where the 640x480 screen lands in a drawable area: the largest whole
// factor that fits (at least 1), centred, the rest black.
struct Letterbox {
  int x = 0;  // left edge of the screen image, in drawable pixels
  int y = 0;  // top edge
  int scale = 1;
};
Letterbox letterbox(int drawable_width, int drawable_height);

// The screen pixel under drawable pixel (px, py), clamped into 0..639 and 0..479.
void drawable_to_screen(const Letterbox& box, int px, int py, int* x, int* y);

// The largest whole factor at which a 640x480 window fits an area of that size; at least 1.
int fitting_scale(int width, int height);

// What one key press gives the program, as the PC keyboard reports it: nothing,
// a character code, or 0 followed by a scan code.
struct KeyPress {
  enum Kind { kNone, kChar, kExtended } kind = kNone;
  int code = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The key code of a key-down event: Enter, Backspace, Tab, Escape, Ctrl+letter,
// the function and cursor keys. Characters come from text input instead.
KeyPress key_press_for(SDL_Keycode key, Uint16 modifiers);

// The Latin-1 codes of the printable characters in a UTF-8 text input;
// anything outside Latin-1 is left out.
std::vector<int> latin1_codes(std::string_view utf8);

struct WindowOptions {
  int scale = 0;  // 0: the largest factor that fits the display
  bool fullscreen = false;
};

struct WindowStats {
  std::size_t mouse_reads = 0;
  std::size_t key_reads = 0;
  std::size_t frames_presented = 0;
  double seconds_waiting = 0;
};

// Thrown by WindowDevice::open when SDL cannot give us a window.
struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class WindowDevice : public Device {
 public:
  // Opens the window titled "paint16"; throws WindowError.
  static std::unique_ptr<WindowDevice> open(const WindowOptions& options);
  ~WindowDevice() override;
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  // The pointer and buttons after the input that has arrived; every press and
  // release is seen by at least one read. Waits a few milliseconds when
  // nothing has arrived since the last read, so busy polling stays idle.
  MouseSample read_mouse() override;
  // Presents the screen, then waits for a key unless one is typed ahead.
  int read_key() override;
  void set_pointer_visible(bool visible) override;
  // Closes the window; later reads end the session.
  void close() override;

  const WindowStats& stats() const { return stats_; }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kTypeAhead = 15;

  WindowDevice() = default;
  // Handles queued events until none is left or a button changed; true when any was handled.
  bool handle_queued_events();
  // Waits up to timeout_ms (forever when negative) for one event and handles it.
  bool wait_and_handle(int timeout_ms);
  // Returns true when the event changed the buttons.
  bool handle_event(const SDL_Event& event);
  void handle_key_down(const SDL_KeyboardEvent& key);
  void type_ahead(KeyPress press);
  void move_pointer(int window_x, int window_y);
  [[noreturn]] void end_session();

  // True when the window shows something else than the framebuffer.
  bool frame_pending();
  // Presents a pending frame when the display is ready for the next one.
  void present_if_due();
  void present();
  int ms_until_due() const;
  void toggle_fullscreen();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Palette* palette_ = nullptr;
  bool closed_ = false;

  MouseSample mouse_;
  std::deque<KeyPress> keys_;
  int pending_scan_code_ = -1;     // second half of an extended key already read
  bool swallow_text_ = false;      // a Ctrl+letter was turned into a code already

  Framebuffer shown_{};            // what the window shows now
  std::uint64_t checked_generation_ = ~std::uint64_t{0};  // last generation compared with shown_
  bool differs_ = true;                                   // result of that comparison
  bool needs_redraw_ = true;       // the window lost its contents (exposed, resized)
  Clock::time_point last_present_{};
  Clock::duration frame_interval_ = std::chrono::microseconds(16667);

  WindowStats stats_;
};

}  // namespace paint16
