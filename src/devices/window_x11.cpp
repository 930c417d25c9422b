#include "devices/window_x11.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <sys/socket.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <vector>

namespace paint16 {
namespace {

// At file scope, as Xlib's error callbacks and the signal handlers reach
// them, and no session does.
// Xlib would call exit() on a broken connection, and the destructors run at
// exit would then wait on the dead connection for ever. Told to carry on
// instead, Xlib answers every later call at once, and the device stops.
bool g_display_lost = false;
// The connection, for cut_x11_connection, and whether it was cut on purpose.
volatile std::sig_atomic_t g_fd = -1;
volatile std::sig_atomic_t g_cut = 0;

// Below this many queued events there is no flood to thin.
constexpr int kThinAbove = 64;

int on_io_error(Display*) { return 0; }

void (*g_ending)(void*) = nullptr;
void* g_ending_context = nullptr;

void on_io_error_exit(Display*, void*) {
  if (!g_display_lost && g_cut == 0) std::fputs("paint16: the connection to the display was lost\n", stderr);
  g_display_lost = true;
  if (g_ending != nullptr) g_ending(g_ending_context);
}

// Requests on a window destroyed from outside fail; the destroy itself ends the session.
int on_x_error(Display*, XErrorEvent*) { return 0; }

bool is_modifier(XKeyEvent* key) { return IsModifierKey(XLookupKeysym(key, 0)); }

// The events of one batch that the program can use, as thin_x11_events says.
class Thinning {
 public:
  Thinning(std::size_t key_presses, std::size_t button_presses)
      : keys_left_(key_presses), buttons_left_(button_presses) {}

  void take(XEvent& event) {
    switch (event.type) {
      case MotionNotify:
        if (!kept_.empty() && kept_.back().type == MotionNotify && kept_.back().xmotion.window == event.xmotion.window &&
            kept_.back().xmotion.state == event.xmotion.state) {
          kept_.back() = event;  // the later move of the two is all a read sees
          return;
        }
        break;
      case KeyPress:
        if (!is_modifier(&event.xkey)) {
          if (keys_left_ == 0) {
            ++dropped_keys_[event.xkey.keycode & 0xFF];
            return;
          }
          --keys_left_;
        }
        break;
      case KeyRelease:
        if (unsigned& dropped = dropped_keys_[event.xkey.keycode & 0xFF]; dropped > 0) {
          --dropped;
          return;
        }
        break;
      case ButtonPress:
        if (buttons_left_ == 0) {
          ++dropped_buttons_[event.xbutton.button & 0xF];
          return;
        }
        --buttons_left_;
        break;
      case ButtonRelease:
        if (unsigned& dropped = dropped_buttons_[event.xbutton.button & 0xF]; dropped > 0) {
          --dropped;
          return;
        }
        break;
      default:
        break;
    }
    kept_.push_back(event);
  }

  // Puts the kept events back at the front of the queue, in their order.
  void put_back(Display* display) {
    for (auto e = kept_.rbegin(); e != kept_.rend(); ++e) XPutBackEvent(display, &*e);
  }

 private:
  std::size_t keys_left_;
  std::size_t buttons_left_;
  std::array<unsigned, 256> dropped_keys_{};
  std::array<unsigned, 16> dropped_buttons_{};
  std::vector<XEvent> kept_;
};

}  // namespace

X11Link link_x11(SDL_Window* window) {
  X11Link link;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return link;
  Display* display = info.info.x11.display;
  link.fd = ConnectionNumber(display);
  link.window = info.info.x11.window;
  link.display = display;
  g_fd = link.fd;
  XSetIOErrorHandler(on_io_error);
  XSetIOErrorExitHandler(display, on_io_error_exit, nullptr);
  XSetErrorHandler(on_x_error);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return link;
}

void on_x11_connection_lost(void (*ending)(void*), void* context) {
  g_ending = ending;
  g_ending_context = context;
}

bool x11_display_lost() { return g_display_lost; }

bool is_destroy_of(const SDL_Event& event, unsigned long window) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return false;
  const SDL_SysWMmsg& msg = *event.syswm.msg;
  return msg.subsystem == SDL_SYSWM_X11 && msg.msg.x11.event.type == DestroyNotify &&
         msg.msg.x11.event.xdestroywindow.window == window;
}

bool is_pointer_event_of(const SDL_Event& event, unsigned long window, int* x, int* y) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& e = event.syswm.msg->msg.x11.event;
  if (e.type == MotionNotify && e.xmotion.window == window) {
    *x = e.xmotion.x;
    *y = e.xmotion.y;
    return true;
  }
  if ((e.type == ButtonPress || e.type == ButtonRelease) && e.xbutton.window == window) {
    *x = e.xbutton.x;
    *y = e.xbutton.y;
    return true;
  }
  return false;
}

void thin_x11_events(const X11Link& link, std::size_t key_presses, std::size_t button_presses) {
  if (link.display == nullptr || g_display_lost) return;
  // Only what has arrived, without waiting: one batch.
  const int queued = XEventsQueued(link.display, QueuedAfterReading);
  if (queued <= kThinAbove || g_display_lost) return;
  Thinning thinning(key_presses, button_presses);
  for (int i = 0; i < queued; ++i) {
    XEvent event;
    // An XInput event keeps its data in Xlib only until the next event is
    // taken, so one taken out would come back without it: the batch ends
    // before it, and everything after waits for the next batch.
    XPeekEvent(link.display, &event);
    if (event.type == GenericEvent) break;
    XNextEvent(link.display, &event);
    thinning.take(event);
  }
  thinning.put_back(link.display);
}

void before_x11_close(const X11Link& link) {
  if (link.display != nullptr && !g_display_lost) XSync(link.display, False);
  g_fd = -1;
}

void cut_x11_connection() {
  if (g_fd < 0) return;
  g_cut = 1;
  shutdown(g_fd, SHUT_RDWR);
}

}  // namespace paint16
