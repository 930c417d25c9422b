#include "shell/main_loop.h"

#include "base/session.h"
#include "io/picture_file.h"
#include "menu/save_load.h"
#include "history/undo_history.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "raster/trail.h"
#include "shell/option.h"
#include "shell/options.h"
#include "shell/screen.h"

namespace paint16 {
namespace {

[[noreturn]] void event_loop();
MouseSample wait_left_carrying_out_requests();
void run_as_step(int code, int x, int y);

}  // namespace

int run_program(const PathPicture* opened) {
  try {
    reset_session();
    // The keyboard starts every session with an empty buffer, so there is no
    // typed input to discard before graphics starts.
    int gd = 0;
    int gm = 0;
    initgraph(&gd, &gm, "D:\\gfxkit3");
    cleardevice();
    clearviewport();
    screen();
    showcursor();
    session.filename = kStartupName;
    session.option = kPencil;
    session.color = 0;
    session.pattern = false;
    if (opened != nullptr) show_picture(opened->name, opened->pixels);
    event_loop();
  } catch (const SessionEnd& end) {
    return end.status;
  }
}

void reset_session() {
  session.option = session.prevopt = session.color = 0;
  session.pattern = false;
  session.style = kNoFillStyle;
  session.filename = PictureName();
  commit_trail();
  mouse_reset();
  clear_history();
}

namespace {

// The loop reacts to the left button being down, not to a new press: a
// held button repeats the selection or the tool at the pointer's position.
void event_loop() {
  for (;;) {
    bool chosen = false;
    int x = 0;
    int y = 0;
    while (!chosen) {
      const MouseSample m = wait_left_carrying_out_requests();
      x = m.x;
      y = m.y;
      chosen = get_option_or_color(x, y);
    }
    run_as_step(session.option, x, y);
  }
}

// Reads until the left button alone is down, as mouse_wait_left does; that
// read. While the buttons are up the reads are the waiting kind, and the
// undo and redo asked for meanwhile are carried out. While a button is
// held from the read before, as in a stroke of the eraser, they are not
// asked for; its release ends the stroke's step.
MouseSample wait_left_carrying_out_requests() {
  for (;;) {
    Request request = Request::kNone;
    const MouseSample m = mouse_button_down() ? mouse_read() : mouse_read_waiting(&request);
    if (request == Request::kUndo) {
      undo_step();
    } else if (request == Request::kRedo) {
      redo_step();
    } else if (m.buttons == 1) {
      return m;
    } else if (m.buttons == 0) {
      end_step();
    }
  }
}

// Runs option `code` for a press at (x, y) as the history counts it. A
// session that ends inside it records nothing.
void run_as_step(int code, int x, int y) {
  const Steps steps = steps_of(code);
  // Any other option ends a stroke that is still open.
  if (steps != Steps::kStroke) end_step();
  if (steps == Steps::kNone) {
    dispatch(code, x, y);
    return;
  }
  begin_step();
  dispatch(code, x, y);
  if (steps == Steps::kEachRun) end_step();
}

}  // namespace
}  // namespace paint16
