/*
 * Tracks pointer visibility and the last buttons read, over the device's mouse calls.
 */
#include "platform/mouse.h"

namespace paint16 {
namespace {
int hide_counter = -1;
int last_buttons = 0;  // of the last read
}

void mouse_reset() {
  hide_counter = -1;
  last_buttons = 0;
  // Without a device, only the two variables are reset.
  if (has_device()) device().set_pointer_visible(false);
}

void mouse_show() {
  // Capped at 0, so spare shows never offset later hides; from -2, two shows are needed.
  if (hide_counter < 0) ++hide_counter;
  if (hide_counter == 0) device().set_pointer_visible(true);
}

void mouse_hide() {
  --hide_counter;
  device().set_pointer_visible(false);
}

bool mouse_visible() { return hide_counter == 0; }

MouseSample mouse_read() {
  const MouseSample m = device().read_mouse();
  last_buttons = m.buttons;
  return m;
}

MouseSample mouse_wait_left() {
  MouseSample m;
  do m = mouse_read();
  while (m.buttons != 1);
  return m;
}

MouseSample mouse_read_waiting(Request* request) {
  const MouseSample m = device().read_mouse_waiting(request);
  // An undo or redo request leaves the remembered buttons unchanged.
  if (*request == Request::kNone) last_buttons = m.buttons;
  return m;
}

bool mouse_button_down() { return last_buttons != 0; }

int showcursor() {
  mouse_show();
  return 1;
}

}  // namespace paint16
