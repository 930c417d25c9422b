#include "platform/mouse.h"

namespace paint16 {
namespace {
int hide_counter = -1;
}

void mouse_reset() {
  hide_counter = -1;
  if (has_device()) device().set_pointer_visible(false);
}

void mouse_show() {
  if (hide_counter < 0) ++hide_counter;
  if (hide_counter == 0) device().set_pointer_visible(true);
}

void mouse_hide() {
  --hide_counter;
  device().set_pointer_visible(false);
}

bool mouse_visible() { return hide_counter == 0; }

MouseSample mouse_read() { return device().read_mouse(); }

MouseSample mouse_wait_left() {
  MouseSample m;
  do m = mouse_read();
  while (m.buttons != 1);
  return m;
}

MouseSample mouse_read_waiting(Request* request) { return device().read_mouse_waiting(request); }

int showcursor() {
  mouse_show();
  return 1;
}

}  // namespace paint16
