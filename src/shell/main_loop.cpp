#include "shell/main_loop.h"

#include <cstring>

#include "base/state.h"
#include "files/picture_file.h"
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

}  // namespace

int run_program(const PathPicture* opened) {
  try {
    reset_state();
    mouse_reset();
    // A session that ended in the middle of a drag left its preview on the
    // trail; the next one starts with none.
    del_bres_line(0);
    // The keyboard starts every session with an empty buffer, so there is no
    // typed input to discard before graphics starts.
    int gd = 0;
    int gm = 0;
    initgraph(&gd, &gm, "D:\\gfxkit3");
    cleardevice();
    clearviewport();
    screen();
    showcursor();
    std::strcpy(filename, kStartupName);
    option = kPencil;
    color = 0;
    pattern = 0;
    if (opened != nullptr) show_picture(opened->name, opened->pixels);
    event_loop();
  } catch (const SessionEnd& end) {
    return end.status;
  }
}

namespace {

// The loop reacts to the left button being down, not to a new press: a
// held button repeats the selection or the tool at the pointer's position.
void event_loop() {
  for (;;) {
    int i = 0;
    int x = 0;
    int y = 0;
    while (i == 0) {
      const MouseSample m = mouse_wait_left();
      x = m.x;
      y = m.y;
      i = get_option_or_color(x, y);
    }
    dispatch(option, x, y);
  }
}

}  // namespace
}  // namespace paint16
