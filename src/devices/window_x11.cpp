#include "devices/window_x11.h"

#include <SDL_syswm.h>

#include <cstdio>

namespace paint16 {
namespace {

// Xlib would call exit() on a broken connection, and the destructors run at
// exit would then wait on the dead connection for ever. Told to carry on
// instead, Xlib answers every later call at once, and the device stops.
bool g_display_lost = false;

int on_io_error(Display*) { return 0; }

void on_io_error_exit(Display*, void*) {
  if (!g_display_lost) std::fputs("paint16: the connection to the display was lost\n", stderr);
  g_display_lost = true;
}

// Requests on a window destroyed from outside fail; the destroy itself ends the session.
int on_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11Link link_x11(SDL_Window* window) {
  X11Link link;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return link;
  Display* display = info.info.x11.display;
  link.fd = ConnectionNumber(display);
  link.window = info.info.x11.window;
  XSetIOErrorHandler(on_io_error);
  XSetIOErrorExitHandler(display, on_io_error_exit, nullptr);
  XSetErrorHandler(on_x_error);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return link;
}

bool x11_display_lost() { return g_display_lost; }

bool is_destroy_of(const SDL_Event& event, unsigned long window) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return false;
  const SDL_SysWMmsg& msg = *event.syswm.msg;
  return msg.subsystem == SDL_SYSWM_X11 && msg.msg.x11.event.type == DestroyNotify &&
         msg.msg.x11.event.xdestroywindow.window == window;
}

}  // namespace paint16
