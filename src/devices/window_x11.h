// What the window device needs of X11 beyond SDL: the connection's
// descriptor to wait on, a lost display that must not end the program, and
// a window destroyed from outside. Kept apart because X11's headers define
// names such as KeyPress.
#pragma once

#include <SDL.h>

namespace paint16 {

struct X11Link {
  int fd = -1;              // the display connection; -1 when the window is not on X11
  unsigned long window = 0; // the window's X id
};

// The X11 connection of the window, and Xlib's error handlers replaced so
// that neither a broken connection nor a request on a destroyed window ends
// the program. Asks SDL for the raw events that bring a destroy.
X11Link link_x11(SDL_Window* window);

// True once the display connection broke; nothing may call SDL's video then.
bool x11_display_lost();

// True when the event is X11's notice that the window was destroyed.
bool is_destroy_of(const SDL_Event& event, unsigned long window);

}  // namespace paint16
