// What one session holds, in one place: the graphics layer's screen and
// state, the shell's state under the names the program gives it, the trail,
// the mouse's counts, the device and who hears of each undo step. reset_session (shell/main_loop.h) starts a
// session afresh; the device and the step listener are the program's wiring,
// set before a session runs, and stay.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "base/geometry.h"
#include "base/layout.h"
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

// What changed when nothing has: empty, and any rectangle widens it to
// itself with no test of its own, as the rasterizers' every pixel does.
inline constexpr Rect kNothingChanged{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                                      std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};

// The most change accounts open at once, well above the readers a session has.
inline constexpr std::size_t kMaxChangeAccounts = 8;

// What the graphics layer remembers between calls (platform/graphics_state.h).
struct GraphicsState {
  Framebuffer pixels{};
  std::uint64_t generation = 0;
  // What changed since the open accounts last took their share of it: a
  // change grows one rectangle, however many accounts are open.
  Rect changed = kNothingChanged;
  std::array<Rect*, kMaxChangeAccounts> accounts{};  // the open accounts' rectangles
  std::size_t account_count = 0;
  int colour = 15;  // white
  int fill_style = 1;  // solid
  int fill_colour = 15;
  int x = 0;
  int y = 0;
};

struct Session {
  // The graphics layer's: the screen, its accounts of changes, the drawing
  // colour, the fill and the position. initgraph starts it afresh. First, so
  // that it outlives the device and the others, which close their accounts.
  GraphicsState graphics;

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
