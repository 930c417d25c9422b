#include "devices/window_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "devices/letterbox.h"
#include "platform/signals.h"
#include "devices/input_queue.h"
#include "devices/latency_meter.h"
#include "devices/utf8.h"
#include "devices/window_icon.h"
#include "devices/window_keys.h"
#include "devices/window_x11.h"

namespace paint16 {
namespace {

using Clock = std::chrono::steady_clock;

// Without the X connection's descriptor the wait is SDL's own, which a
// signal does not wake: it then looks at the signal flag this often.
constexpr auto kSdlWaitSlice = std::chrono::milliseconds(500);
constexpr const char* kTitleSuffix = " - paint16";
// What one batch of input from a flood keeps (window_x11.h): more keys than
// the type-ahead buffer holds, and more clicks than a hand makes.
constexpr std::size_t kKeyPressesPerBatch = 2 * InputQueue::kTypeAhead;
constexpr std::size_t kButtonPressesPerBatch = 32;

// A signal that ends the session (SIGTERM, SIGINT, SIGHUP) sets the flag and
// wakes the wait through the pipe; the session ends at the next read, so a
// Save in progress completes first. Should the program not come to a read
// (a display that does not answer), a second such signal, or one second
// after the first (SIGALRM), cuts the display connection: the session then
// ends at once, as when the display goes away, the recording written.
volatile std::sig_atomic_t g_signalled = 0;
int g_signal_pipe[2] = {-1, -1};
constexpr unsigned kSecondsToEnd = 1;

void on_end_signal(int signal) {
  const int saved = errno;
  if (signal == SIGALRM || g_signalled != 0) {
    cut_x11_connection();
  } else {
    g_signalled = 1;
    alarm(kSecondsToEnd);
  }
  if (g_signal_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_signal_pipe[1], &byte, 1);
  }
  errno = saved;
}

void install_end_signals() {
  if (g_signal_pipe[0] < 0 && pipe(g_signal_pipe) == 0) {
    for (const int fd : g_signal_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // SIGPIPE is ignored along with them: a display that goes away breaks the
  // connection under Xlib's next write, which must fail, not kill the program.
  handle_ending_signals(on_end_signal);
  // The timer of the second chance, one second after the first signal.
  struct sigaction action {};
  action.sa_handler = on_end_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
}

int button_bit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    default: return 0;
  }
}

Key key_of(SDL_Keycode sym) {
  static constexpr std::array<std::pair<SDL_Keycode, Key>, 39> kKeys{{
      {SDLK_RETURN, Key::kReturn},     {SDLK_KP_ENTER, Key::kKeypadEnter}, {SDLK_BACKSPACE, Key::kBackspace},
      {SDLK_TAB, Key::kTab},           {SDLK_ESCAPE, Key::kEscape},        {SDLK_F1, Key::kF1},
      {SDLK_F2, Key::kF2},             {SDLK_F3, Key::kF3},                {SDLK_F4, Key::kF4},
      {SDLK_F5, Key::kF5},             {SDLK_F6, Key::kF6},                {SDLK_F7, Key::kF7},
      {SDLK_F8, Key::kF8},             {SDLK_F9, Key::kF9},                {SDLK_F10, Key::kF10},
      {SDLK_F11, Key::kF11},           {SDLK_F12, Key::kF12},              {SDLK_HOME, Key::kHome},
      {SDLK_UP, Key::kUp},             {SDLK_PAGEUP, Key::kPageUp},        {SDLK_LEFT, Key::kLeft},
      {SDLK_RIGHT, Key::kRight},       {SDLK_END, Key::kEnd},              {SDLK_DOWN, Key::kDown},
      {SDLK_PAGEDOWN, Key::kPageDown}, {SDLK_INSERT, Key::kInsert},        {SDLK_DELETE, Key::kDelete},
      {SDLK_KP_0, Key::kKeypad0},      {SDLK_KP_1, Key::kKeypad1},         {SDLK_KP_2, Key::kKeypad2},
      {SDLK_KP_3, Key::kKeypad3},      {SDLK_KP_4, Key::kKeypad4},         {SDLK_KP_5, Key::kKeypad5},
      {SDLK_KP_6, Key::kKeypad6},      {SDLK_KP_7, Key::kKeypad7},         {SDLK_KP_8, Key::kKeypad8},
      {SDLK_KP_9, Key::kKeypad9},      {SDLK_KP_PERIOD, Key::kKeypadPeriod}, {SDLK_UNKNOWN, Key::kOther},
  }};
  if (sym >= SDLK_a && sym <= SDLK_z) return Key::kLetter;
  for (const auto& [code, key] : kKeys) {
    if (code == sym) return key;
  }
  return Key::kOther;
}

KeyDown key_down_of(const SDL_Keysym& keysym) {
  KeyDown down;
  down.key = key_of(keysym.sym);
  if (down.key == Key::kLetter) down.letter = static_cast<char>('a' + (keysym.sym - SDLK_a));
  down.shift = (keysym.mod & KMOD_SHIFT) != 0;
  down.ctrl = (keysym.mod & KMOD_CTRL) != 0;
  down.alt = (keysym.mod & KMOD_ALT) != 0;
  down.num_lock = (keysym.mod & KMOD_NUM) != 0;
  return down;
}

class WindowDevice final : public Device {
 public:
  static Result<std::unique_ptr<WindowDevice>> open(const WindowOptions& options, WindowStats* stats);
  ~WindowDevice() override { close(); }
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  // Presents what the program drew, then gives the pointer and buttons after
  // the input that has arrived; every press and release is seen by at least
  // one read. When nothing has arrived since the last read it waits for input.
  MouseSample read_mouse() override { return read_pointer(Reading::kMouse, nullptr); }
  // As read_mouse, or an undo or redo asked for with Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z.
  MouseSample read_mouse_waiting(Request* request) override;
  // Presents the screen, then waits for a key unless one is typed ahead.
  int read_key() override;
  void set_pointer_visible(bool visible) override;
  void show_picture_name(std::string_view name) override;
  // Closes the window; later reads end the session.
  void close() override;

 private:
  using Reading = InputQueue::Reading;

  explicit WindowDevice(WindowStats* stats) : stats_(stats) { changes_.open(); }
  [[noreturn]] static void end_at_once(void* device);
  MouseSample read_pointer(Reading reading, Request* request);
  // Fetches what the display has sent and handles the queue until a button
  // changed or a request came; true when anything was handled.
  bool fetch_and_handle();
  bool handle_queued_events();
  // Sleeps until input arrives or a signal ends the session.
  void wait_for_input();
  // Returns true when the event changed the buttons.
  bool handle_event(const SDL_Event& event);
  void handle_key_down(const SDL_KeyboardEvent& key);
  void move_pointer(int window_x, int window_y);
  // Counts a read and keeps the latency figure's inputs in step.
  void start_read(Reading reading);
  // Ends the session when the display, the window or a signal says so.
  void check_alive();
  [[noreturn]] void end_session();

  // Presenting. A present waits until the display has taken the frame (SDL
  // syncs with the X server after its XShmPutImage), so frames are never
  // queued: whatever arrives during one present is shown by the next, in one
  // rectangle. There is no timer; a screen that did not change is not sent.
  bool frame_pending() const { return needs_redraw_ || frame_generation() != presented_generation_; }
  void present_if_pending();
  void present();
  // The window surface, the palette mapped into its format; null when there is none.
  SDL_Surface* surface_for_present();
  // Draws the whole screen, the bars around it black; the window area sent.
  SDL_Rect draw_whole_screen(SDL_Surface* surface, const Letterbox& box);
  // Draws the part of `changed` that differs from what the window shows;
  // false when no shown pixel differs.
  bool draw_changes(SDL_Surface* surface, const Letterbox& box, const Rect& changed, SDL_Rect* shown);
  // Converts screen rectangle r into the window surface; false when it shows none of it.
  bool draw_screen_rect(SDL_Surface* surface, const Letterbox& box, const Rect& r, SDL_Rect* shown);
  void toggle_fullscreen();

  WindowStats* stats_;
  std::function<void()> end_at_once_;
  SDL_Window* window_ = nullptr;
  X11Link x11_;
  bool closed_ = false;
  bool window_destroyed_ = false;   // destroyed from outside
  bool pointer_outside_ = false;    // X11's last move, press or release was outside the window

  InputQueue input_;
  MouseSample mouse_;
  bool swallow_text_ = false;       // a Ctrl+letter was turned into a code already
  std::string title_;

  // What the window shows now, so that rewriting pixels with the colours
  // they had presents nothing.
  Framebuffer shown_{};
  ChangeAccount changes_;  // what the program drew since the last present
  std::uint64_t presented_generation_ = ~std::uint64_t{0};
  bool needs_redraw_ = true;        // the window lost its contents (exposed, resized)
  SDL_Surface* surface_ = nullptr;  // the window surface the colours were mapped for
  std::array<std::uint32_t, 16> colours_{};
  std::vector<int> columns_;
  LatencyMeter latency_;
};

Result<std::unique_ptr<WindowDevice>> WindowDevice::open(const WindowOptions& options, WindowStats* stats) {
  // The window surface is our own memory shown by the display (shared
  // memory on X11): no renderer, no texture, no OpenGL.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The device handles the signals that end a session itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return fail(std::string("no window could be opened: ") + SDL_GetError());
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "dummy" || driver == "offscreen" || driver == "evdev") {
    SDL_Quit();
    return fail("no window could be opened: no display (is DISPLAY or WAYLAND_DISPLAY set?)");
  }
  std::unique_ptr<WindowDevice> device(new WindowDevice(stats));

  SDL_Rect usable;
  const bool known_display = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  const int fits = known_display ? fitting_scale(usable.w, usable.h) : 1;
  int scale = options.scale;
  if (scale <= 0) {
    scale = fits;
  } else if (known_display && scale > fits) {
    std::fprintf(stderr, "paint16: --scale %d does not fit the %dx%d display; using --scale %d\n", scale,
                 usable.w, usable.h, fits);
    scale = fits;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  device->title_ = std::string("NONAME") + kTitleSuffix;
  device->window_ = SDL_CreateWindow(device->title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     kScreenWidth * scale, kScreenHeight * scale, flags);
  if (device->window_ == nullptr) {
    return fail(std::string("no window could be opened: ") + SDL_GetError());
  }
  set_window_icon(device->window_);
  // Smaller windows show the whole screen scaled down.
  SDL_SetWindowMinimumSize(device->window_, kScreenWidth / 8, kScreenHeight / 8);
  const SDL_Surface* surface = SDL_GetWindowSurface(device->window_);
  if (surface == nullptr) {
    return fail(std::string("no window could be opened: ") + SDL_GetError());
  }
  // The conversion writes 2 or 4 bytes a pixel; every common display has one of them.
  if (surface->format->BytesPerPixel != 2 && surface->format->BytesPerPixel != 4) {
    return fail("no window could be opened: the display has " + std::to_string(surface->format->BitsPerPixel) +
                " bits a pixel, not 16, 24 or 32");
  }
  device->x11_ = link_x11(device->window_);
  if (device->x11_.fd >= 0) {
    // SDL would grab the pointer at every press and let it go at every
    // release, each a round trip to the display, which a flood of clicks
    // outruns. X's own grab while a button is held brings the moves and the
    // release from outside the window all the same; X11's report of them
    // gives where they were (pointer_outside_).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  }
  device->end_at_once_ = options.end_at_once;
  if (device->end_at_once_) on_x11_connection_lost(&WindowDevice::end_at_once, device.get());
  install_end_signals();
  SDL_StartTextInput();
  return device;
}

void WindowDevice::end_at_once(void* device) {
  auto* self = static_cast<WindowDevice*>(device);
  self->closed_ = true;
  on_x11_connection_lost(nullptr, nullptr);
  self->end_at_once_();
  std::_Exit(1);  // the owner's ending returned; the program ends all the same
}

void WindowDevice::close() {
  if (closed_) return;
  closed_ = true;
  // A lost display is never called again: SDL would wait on it for ever.
  if (x11_display_lost()) return;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  before_x11_close(x11_);
  alarm(0);  // the session has ended; nothing is left to cut
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  on_x11_connection_lost(nullptr, nullptr);
}

MouseSample WindowDevice::read_mouse_waiting(Request* request) {
  return read_pointer(Reading::kWaiting, request);
}

MouseSample WindowDevice::read_pointer(Reading reading, Request* request) {
  if (closed_) throw SessionEnd{1};
  ++stats_->mouse_reads;
  start_read(reading);
  present_if_pending();
  // Nothing new: the read sleeps until the display sends something or a
  // signal ends the session, so an idle window costs nothing.
  if (!fetch_and_handle() && !input_.click_pending()) {
    do {
      wait_for_input();
    } while (!fetch_and_handle());
  }
  if (request != nullptr) *request = input_.take_request();
  return input_.next_mouse(mouse_);
}

int WindowDevice::read_key() {
  if (closed_) throw SessionEnd{1};
  ++stats_->key_reads;
  start_read(Reading::kKey);
  if (input_.scan_code_pending()) return input_.next_key();
  present_if_pending();
  while (fetch_and_handle()) {
  }
  while (!input_.has_key()) {
    // A window exposed meanwhile is drawn again at once.
    present_if_pending();
    wait_for_input();
    while (fetch_and_handle()) {
    }
  }
  return input_.next_key();
}

void WindowDevice::set_pointer_visible(bool visible) {
  if (!closed_ && !x11_display_lost()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void WindowDevice::show_picture_name(std::string_view name) {
  std::string title = utf8_from_latin1(name) + kTitleSuffix;
  if (closed_ || x11_display_lost() || title == title_) return;
  title_ = std::move(title);
  SDL_SetWindowTitle(window_, title_.c_str());
}

bool WindowDevice::fetch_and_handle() {
  check_alive();
  if (handle_queued_events()) return true;
  thin_x11_events(x11_, kKeyPressesPerBatch, kButtonPressesPerBatch);
  check_alive();
  SDL_PumpEvents();
  check_alive();
  return handle_queued_events();
}

bool WindowDevice::handle_queued_events() {
  bool any = false;
  SDL_Event event;
  while (input_.takes_events() &&
         SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    any = true;
    // Stop at a press or release so that the program sees it even when the
    // release follows at once (a quick click).
    if (handle_event(event)) break;
  }
  return any;
}

// SDL's own blocking wait wakes itself with messages over a second X
// connection, and one still in flight when the window is destroyed ends the
// program with an X error. Waiting on the one connection's descriptor costs
// nothing and wakes as soon as the display sends anything; SDL has fetched
// all it had already read, so nothing sits unseen in a queue meanwhile.
void WindowDevice::wait_for_input() {
  const Clock::time_point start = Clock::now();
  if (x11_.fd >= 0) {
    std::array<pollfd, 2> fds{pollfd{x11_.fd, POLLIN, 0}, pollfd{g_signal_pipe[0], POLLIN, 0}};
    ppoll(fds.data(), fds.size(), nullptr, nullptr);
    if (fds[1].revents != 0) {
      char drained[16];
      while (read(g_signal_pipe[0], drained, sizeof drained) > 0) {
      }
    }
  } else {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(kSdlWaitSlice.count()));
  }
  stats_->seconds_waiting += std::chrono::duration<double>(Clock::now() - start).count();
  check_alive();
}

void WindowDevice::check_alive() {
  if (x11_display_lost() || window_destroyed_ || g_signalled != 0) end_session();
}

bool WindowDevice::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      end_session();
    case SDL_SYSWMEVENT: {
      // SDL itself ignores a destroy from outside (xdotool windowclose, a window manager's kill).
      if (is_destroy_of(event, x11_.window)) {
        window_destroyed_ = true;
        end_session();
      }
      // Comes before SDL's own event of the same move, press or release.
      int x = 0, y = 0;
      if (is_pointer_event_of(event, x11_.window, &x, &y)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        pointer_outside_ = x < 0 || y < 0 || x >= w || y >= h;
        if (pointer_outside_) {
          latency_.note_input();
          move_pointer(x, y);
        }
      }
      return false;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          end_session();
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The releases no longer reach us; a held button must not stay held.
          if (mouse_.buttons != 0) {
            mouse_.buttons = 0;
            return true;
          }
          return false;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          needs_redraw_ = true;  // the window lost what it showed
          return false;
        default:
          return false;
      }
    case SDL_MOUSEMOTION:
      latency_.note_input();
      move_pointer(event.motion.x, event.motion.y);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = button_bit(event.button.button);
      if (bit == 0) return false;
      latency_.note_input();
      // Outside the window SDL gives the last position inside it.
      if (!pointer_outside_) move_pointer(event.button.x, event.button.y);
      const int before = mouse_.buttons;
      mouse_.buttons = event.type == SDL_MOUSEBUTTONDOWN ? before | bit : before & ~bit;
      return mouse_.buttons != before;
    }
    case SDL_KEYDOWN:
      latency_.note_input();
      handle_key_down(event.key);
      return false;
    case SDL_TEXTINPUT:
      if (std::exchange(swallow_text_, false)) return false;
      for (int code : latin1_codes(event.text.text)) input_.type_ahead({KeyPress::kChar, code});
      return false;
    default:
      return false;
  }
}

void WindowDevice::handle_key_down(const SDL_KeyboardEvent& key) {
  swallow_text_ = false;
  const KeyDown down = key_down_of(key.keysym);
  if (toggles_fullscreen(down)) {
    if (key.repeat == 0) toggle_fullscreen();
    return;
  }
  // Some systems also send the letter of a Ctrl+letter as text.
  if (down.key == Key::kLetter && key_press_for(down).kind != KeyPress::kNone) swallow_text_ = true;
  if (input_.take_shortcut(down, mouse_.buttons)) return;
  const KeyPress press = key_press_for(down);
  if (press.kind != KeyPress::kNone) input_.type_ahead(press);
}

void WindowDevice::move_pointer(int window_x, int window_y) {
  int window_w = 0, window_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  SDL_GetWindowSizeInPixels(window_, &out_w, &out_h);
  // On high-density displays events come in window units, drawing in pixels.
  const int px = window_w > 0 ? static_cast<int>(static_cast<long long>(window_x) * out_w / window_w) : window_x;
  const int py = window_h > 0 ? static_cast<int>(static_cast<long long>(window_y) * out_h / window_h) : window_y;
  drawable_to_screen(letterbox(out_w, out_h), px, py, &mouse_.x, &mouse_.y);
}

void WindowDevice::start_read(Reading reading) {
  input_.start_read(reading);
  latency_.start_read(frame_pending());
}

void WindowDevice::end_session() {
  close();
  throw SessionEnd{1};
}

void WindowDevice::present_if_pending() {
  if (frame_pending()) present();
}

void WindowDevice::present() {
  presented_generation_ = frame_generation();
  Rect changed{};
  const bool any_change = changes_.take(&changed);
  SDL_Surface* surface = surface_for_present();
  if (surface == nullptr) return;
  const Letterbox box = letterbox(surface->w, surface->h);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  SDL_Rect shown{};
  bool any_shown = false;
  if (needs_redraw_) {
    shown = draw_whole_screen(surface, box);
    any_shown = true;
  } else if (any_change) {
    any_shown = draw_changes(surface, box, changed, &shown);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  needs_redraw_ = false;
  if (!any_shown) {
    latency_.frame_unchanged();
    return;
  }
  SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
  check_alive();
  latency_.frame_shown(stats_);
}

SDL_Surface* WindowDevice::surface_for_present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  check_alive();
  if (surface != nullptr && surface != surface_) {
    surface_ = surface;
    needs_redraw_ = true;
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
      colours_[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
    }
  }
  return surface;
}

SDL_Rect WindowDevice::draw_whole_screen(SDL_Surface* surface, const Letterbox& box) {
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_Rect ignored{};
  draw_screen_rect(surface, box, kScreenRect, &ignored);
  shown_ = framebuffer();
  stats_->pixels_presented += shown_.size();
  return SDL_Rect{0, 0, surface->w, surface->h};
}

bool WindowDevice::draw_changes(SDL_Surface* surface, const Letterbox& box, const Rect& changed, SDL_Rect* shown) {
  // Only pixels that differ from what is shown count: a preview redrawn in
  // place presents nothing.
  const Rect differ = bounding_difference(framebuffer(), shown_, changed);
  if (differ.empty()) return false;
  const Framebuffer& screen = framebuffer();
  for (int y = differ.y1; y <= differ.y2; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    std::copy(screen.begin() + row + differ.x1, screen.begin() + row + differ.x2 + 1, shown_.begin() + row + differ.x1);
  }
  stats_->pixels_presented += differ.area();
  return draw_screen_rect(surface, box, differ, shown);
}

bool WindowDevice::draw_screen_rect(SDL_Surface* surface, const Letterbox& box, const Rect& r, SDL_Rect* shown) {
  Rect d{};
  if (!drawable_rect(box, r, &d)) return false;
  // The image may reach past a window that is still being resized.
  d = d.intersected({0, 0, surface->w - 1, surface->h - 1});
  if (d.empty()) return false;
  const PixelTarget target{static_cast<std::uint8_t*>(surface->pixels), surface->pitch,
                           surface->format->BytesPerPixel};
  scale_into(framebuffer(), box, d, colours_, target, &columns_);
  *shown = SDL_Rect{d.x1, d.y1, d.width(), d.height()};
  return true;
}

void WindowDevice::toggle_fullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needs_redraw_ = true;
}

}  // namespace

Result<std::unique_ptr<Device>> open_window_device(const WindowOptions& options, WindowStats* stats) {
  Result<std::unique_ptr<WindowDevice>> device = WindowDevice::open(options, stats);
  if (!device) return fail(device.message());
  return std::unique_ptr<Device>(std::move(*device));
}

}  // namespace paint16
