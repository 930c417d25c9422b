// What one session holds, in one place: the graphics layer's screen and
// state, the shell's state under the names the program gives it, the trail,
// the mouse's counts, the device and who hears of each undo step. reset_session (shell/main_loop.h) starts a
// session afresh; the device and the step listener are the program's wiring,
// set before a session runs, and stay.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "base/geometry.h"
#include "base/change_account.h"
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

// The undo history's (history/undo_history.cpp). One step: its pixels are one heap block: first the rectangle's, row by
// row, as the screen does not show them now (before the step while it is
// done, as at its undo while it is undone); then, for a step with the name,
// the name field before the step and the name field at its last undo.
struct HistoryStep {
  Rect rect = kEmptyRect;   // bounds every pixel it changed outside what it leaves out
  bool with_name = false;  // it changed the name or the name field
  PictureName name_before;
  PictureName name_undone;  // the name at the step's last undo
  std::unique_ptr<std::uint8_t[]> pixels;
  std::size_t bytes = 0;  // what the step counts against the budget
};

// The steps, within a byte budget, and what the history last saw.
struct History {
  std::deque<HistoryStep> steps;
  std::size_t done = 0;  // steps[0, done) can be undone, steps[done, end) redone
  std::size_t bytes = 0;
  // The screen as the history last saw it. Once it has, it sees every
  // change since through its account.
  Framebuffer seen{};
  bool has_seen = false;
  ChangeAccount drawn;
  Framebuffer scratch{};  // a rectangle of the screen while undo or redo swaps it
  PictureName name;       // the picture's name at begin_step
  bool open = false;      // begin_step has been called and end_step not yet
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

  History history;
};

// The one session of the program.
extern Session session;

}  // namespace paint16
