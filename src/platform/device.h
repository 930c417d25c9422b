// The seam between the program and the machine it runs on. A device supplies
// mouse reads and key codes and shows the framebuffer. There are five: the
// window, the replay script, the page in the browser build, and the
// recording of a session and the timelapse of a replay, which each wrap
// another device. Nothing outside src/devices/ knows which one runs.
#pragma once

#include <memory>
#include <string_view>

namespace paint16 {

struct MouseSample {
  int buttons = 0;  // bit 0 left, bit 1 right
  int x = 0;        // 0..639
  int y = 0;        // 0..479
};

// What the user may ask of the main loop while it waits for a press,
// besides the press itself.
enum class Request { kNone, kUndo, kRedo };

class Device {
 public:
  virtual ~Device() = default;
  // The pointer and buttons at this moment. May end the session.
  virtual MouseSample read_mouse() = 0;
  // The main loop's read while it waits for a press: a mouse read as
  // read_mouse gives it with *request kNone, or an undo or redo asked for
  // meanwhile, with no mouse read. Devices that cannot ask read the mouse.
  virtual MouseSample read_mouse_waiting(Request* request) {
    *request = Request::kNone;
    return read_mouse();
  }
  // Waits for one key and returns its code 0..255. May end the session.
  virtual int read_key() = 0;
  // Shows or hides the pointer image; it is never part of the framebuffer.
  virtual void set_pointer_visible(bool visible) = 0;
  // The picture's name changed (Latin-1, as the name field shows it); a
  // window puts it in its title.
  virtual void show_picture_name(std::string_view /*name*/) {}
  // A prompt or message the program draws over the canvas (Latin-1, its
  // own words); the page reads it out to a screen reader.
  virtual void announce(std::string_view /*text*/) {}
  // Graphics mode closes: last chance to write screenshots or present.
  virtual void close() = 0;
};

// Thrown to unwind the running program when the session is over: Exit was
// chosen, the window was closed, or a replay ran out of input. The one
// exception that steers the program; run_program alone catches it.
struct SessionEnd {
  int status;
};

// The device in use; set once before the program starts.
void set_device(std::unique_ptr<Device> device);
Device& device();
bool has_device();

}  // namespace paint16
