// What one session holds, in one place: the shell's state under the names
// the program gives it, the trail, the mouse's counts, the device and who
// hears of each undo step. reset_session (shell/main_loop.h) starts a
// session afresh; the device and the step listener are the program's wiring,
// set before a session runs, and stay.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/state.h"

namespace paint16 {

class Device;
// Ends the device; defined with the device seam, whose type base does not see.
struct DeviceDeleter {
  void operator()(Device* device) const;
};

// One record of the pixel trail.
struct link {
  std::int16_t xpos;
  std::int16_t ypos;
  std::int16_t pcol;  // the colour before this write
};

struct Session {
  std::unique_ptr<Device, DeviceDeleter> device;  // the device in use
  std::function<void()> step_listener;            // told when an undo step ends, is undone or redone

  // The shell's state: what the user has chosen and the picture's name.
  int option = 0;            // current option code
  int prevopt = 0;           // option code current when a file command was chosen
  int color = 0;             // current drawing colour 0..15
  bool pattern = false;      // true once a fill pattern has been chosen, until New or Clear
  int style = kNoFillStyle;  // the chosen fill style 0..11; kNoFillStyle before the first choice
  PictureName filename;      // current picture name

  // The pixel trail, used as a stack: the newest record last, restored first.
  // Its capacity survives a withdraw, so a drag allocates only while its
  // previews grow.
  std::vector<link> trail;

  // The mouse driver's.
  int hide_counter = -1;  // the pointer shows at 0
  int last_buttons = 0;   // of the last read
};

// The one session of the program.
extern Session session;

}  // namespace paint16
