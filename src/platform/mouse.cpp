#include "platform/mouse.h"

#include "base/session.h"

namespace paint16 {

void mouse_reset() {
  session.hide_counter = -1;
  session.last_buttons = 0;
  if (has_device()) device().set_pointer_visible(false);
}

void mouse_show() {
  if (session.hide_counter < 0) ++session.hide_counter;
  if (session.hide_counter == 0) device().set_pointer_visible(true);
}

void mouse_hide() {
  --session.hide_counter;
  device().set_pointer_visible(false);
}

bool mouse_visible() { return session.hide_counter == 0; }

MouseSample mouse_read() {
  const MouseSample m = device().read_mouse();
  session.last_buttons = m.buttons;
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
  if (*request == Request::kNone) session.last_buttons = m.buttons;
  return m;
}

bool mouse_button_down() { return session.last_buttons != 0; }

int showcursor() {
  mouse_show();
  return 1;
}

}  // namespace paint16
