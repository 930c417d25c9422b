// What the window device needs of X11 beyond SDL: the connection's
// descriptor to wait on, a lost display that must not end the program, a
// window destroyed from outside, and a bound on the events a flood of input
// leaves to handle. Kept apart because X11's headers define names such as
// KeyPress.
#pragma once

#include <SDL.h>

#include <cstddef>

struct _XDisplay;

namespace paint16 {

struct X11Link {
  int fd = -1;              // the display connection; -1 when the window is not on X11
  unsigned long window = 0; // the window's X id
  _XDisplay* display = nullptr;
};

// The X11 connection of the window, and Xlib's error handlers replaced so
// that neither a broken connection nor a request on a destroyed window ends
// the program. Asks SDL for the raw events that bring a destroy.
X11Link link_x11(SDL_Window* window);

// Calls `ending(context)` on the thread in Xlib when the connection breaks
// or is cut: SDL cannot go on over a broken connection, so it must end the
// program. Without it, Xlib answers every later call at once.
void on_x11_connection_lost(void (*ending)(void*), void* context);

// True once the display connection broke; nothing may call SDL's video then.
bool x11_display_lost();

// True when the event is X11's notice that the window was destroyed.
bool is_destroy_of(const SDL_Event& event, unsigned long window);

// True when the event is X11's own report of a move, press or release in
// the window, with the position it gives (outside the window too, while a
// button is held).
bool is_pointer_event_of(const SDL_Event& event, unsigned long window, int* x, int* y);

// Reads what the display has sent into Xlib's queue and, when a flood has
// left more than a handful of events there, keeps only what the program can
// use: of moves in a row with the same buttons the last, at most
// `key_presses` key presses (modifiers always) and `button_presses` button
// presses, each dropped press with its release.
void thin_x11_events(const X11Link& link, std::size_t key_presses, std::size_t button_presses);

// Before SDL closes the connection: takes the errors of requests already
// sent (those on a window destroyed from outside) with this program's
// handler, as SDL gives Xlib back its default one, which would print them
// and exit; and forgets the connection for cut_x11_connection.
void before_x11_close(const X11Link& link);

// Cuts the display connection, so that a wait on it or a call into Xlib
// returns at once and the session ends as when the display goes away,
// without that message. Async-signal-safe.
void cut_x11_connection();

}  // namespace paint16
