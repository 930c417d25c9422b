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
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "devices/letterbox.h"
#include "platform/signals.h"
#include "devices/utf8.h"
#include "devices/window_icon.h"
#include "devices/window_keys.h"
#include "devices/window_x11.h"

namespace paint16 {
namespace {

using Clock = std::chrono::steady_clock;

// A mouse read with nothing new waits at most this long, so that a loop
// polling the mouse wakes twice a second while idle.
constexpr auto kIdleWait = std::chrono::milliseconds(500);
constexpr int kDefaultRefreshHz = 60;
constexpr const char* kTitleSuffix = " - paint16";
constexpr std::size_t kTypeAhead = 15;

// A signal that ends the session (SIGTERM, SIGINT, SIGHUP) sets the flag and
// wakes the wait through the pipe; the session ends at the next read, so a
// Save in progress completes first.
volatile std::sig_atomic_t g_signalled = 0;
int g_signal_pipe[2] = {-1, -1};

void on_end_signal(int) {
  const int saved = errno;
  g_signalled = 1;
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
  // SIGPIPE is ignored along with it: a display that goes away breaks the
  // connection under Xlib's next write, which must fail, not kill the program.
  handle_ending_signals(on_end_signal);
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

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

class WindowDevice final : public Device {
 public:
  static std::unique_ptr<WindowDevice> open(const WindowOptions& options, WindowStats* stats);
  ~WindowDevice() override { close(); }
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  // The pointer and buttons after the input that has arrived; every press and
  // release is seen by at least one read. When nothing has arrived since the
  // last read it waits for input, or for the next frame when one is pending.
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
  // What the program is reading decides what Ctrl+Z and Ctrl+Y give.
  enum class Reading { kMouse, kWaiting, kKey };

  explicit WindowDevice(WindowStats* stats) : stats_(stats) {}
  MouseSample read_pointer(Reading reading, Request* request);
  // Fetches what the display has sent and handles the queue until a button
  // changed or a request came; true when anything was handled.
  bool fetch_and_handle();
  bool handle_queued_events();
  // Sleeps until input arrives, a signal ends the session, or the timeout
  // passes (forever when there is none).
  void wait_for_input(std::optional<Clock::duration> timeout);
  // Returns true when the event changed the buttons.
  bool handle_event(const SDL_Event& event);
  void handle_key_down(const SDL_KeyboardEvent& key);
  void type_ahead(KeyPress press);
  void move_pointer(int window_x, int window_y);
  void note_input();
  // Counts a read and keeps the latency figure's inputs in step.
  void start_read(Reading reading);
  // Ends the session when the display, the window or a signal says so.
  void check_alive();
  [[noreturn]] void end_session();

  bool frame_pending() const { return needs_redraw_ || frame_generation() != presented_generation_; }
  void present_if_due();
  void present();
  // Converts screen rectangle r into the window surface; false when it shows none of it.
  bool draw_screen_rect(SDL_Surface* surface, const Letterbox& box, const Rect& r, SDL_Rect* shown);
  // How long until the next frame may be presented; zero when it may now.
  Clock::duration until_due() const;
  void toggle_fullscreen();

  WindowStats* stats_;
  SDL_Window* window_ = nullptr;
  X11Link x11_;
  bool closed_ = false;
  bool window_destroyed_ = false;   // destroyed from outside

  Reading reading_ = Reading::kMouse;
  Request request_ = Request::kNone;
  MenuClick menu_click_;
  MouseSample mouse_;
  std::deque<KeyPress> keys_;
  int pending_scan_code_ = -1;      // second half of an extended key already read
  bool swallow_text_ = false;       // a Ctrl+letter was turned into a code already
  std::string title_;

  // What the window shows now, so that rewriting pixels with the colours
  // they had presents nothing.
  Framebuffer shown_{};
  std::uint64_t presented_generation_ = ~std::uint64_t{0};
  bool needs_redraw_ = true;        // the window lost its contents (exposed, resized)
  SDL_Surface* surface_ = nullptr;  // the window surface the colours were mapped for
  std::array<std::uint32_t, 16> colours_{};
  std::vector<int> columns_;
  Clock::time_point last_present_{};
  Clock::duration frame_interval_ = std::chrono::microseconds(16667);
  // For the latency figure: the first input handled during the current
  // read, and the one the next frame answers (the program has drawn its
  // answer by the read after the one that brought it).
  std::optional<Clock::time_point> input_seen_;
  std::optional<Clock::time_point> input_to_show_;
};

std::unique_ptr<WindowDevice> WindowDevice::open(const WindowOptions& options, WindowStats* stats) {
  // The window surface is our own memory shown by the display (shared
  // memory on X11): no renderer, no texture, no OpenGL.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The device handles the signals that end a session itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw WindowError(std::string("no window could be opened: ") + SDL_GetError());
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "dummy" || driver == "offscreen" || driver == "evdev") {
    SDL_Quit();
    throw WindowError("no window could be opened: no display (is DISPLAY or WAYLAND_DISPLAY set?)");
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
    throw WindowError(std::string("no window could be opened: ") + SDL_GetError());
  }
  set_window_icon(device->window_);
  // Smaller windows show the whole screen scaled down.
  SDL_SetWindowMinimumSize(device->window_, kScreenWidth / 8, kScreenHeight / 8);
  const SDL_Surface* surface = SDL_GetWindowSurface(device->window_);
  if (surface == nullptr) {
    throw WindowError(std::string("no window could be opened: ") + SDL_GetError());
  }
  // The conversion writes 2 or 4 bytes a pixel; every common display has one of them.
  if (surface->format->BytesPerPixel != 2 && surface->format->BytesPerPixel != 4) {
    throw WindowError("no window could be opened: the display has " +
                      std::to_string(surface->format->BitsPerPixel) + " bits a pixel, not 16, 24 or 32");
  }
  device->x11_ = link_x11(device->window_);
  SDL_DisplayMode mode;
  const int display_index = SDL_GetWindowDisplayIndex(device->window_);
  const int hz = display_index >= 0 && SDL_GetCurrentDisplayMode(display_index, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : kDefaultRefreshHz;
  device->frame_interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
  install_end_signals();
  SDL_StartTextInput();
  return device;
}

void WindowDevice::close() {
  if (closed_) return;
  closed_ = true;
  // A lost display is never called again: SDL would wait on it for ever.
  if (x11_display_lost()) return;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

MouseSample WindowDevice::read_mouse_waiting(Request* request) {
  return read_pointer(Reading::kWaiting, request);
}

MouseSample WindowDevice::read_pointer(Reading reading, Request* request) {
  if (closed_) throw SessionEnd{1};
  ++stats_->mouse_reads;
  start_read(reading);
  if (!fetch_and_handle() && !menu_click_.pending()) {
    present_if_due();
    const Clock::time_point start = Clock::now();
    for (;;) {
      // A pending frame that is not due yet shortens the wait, so it is shown on time.
      wait_for_input(frame_pending() ? until_due() : Clock::duration(kIdleWait));
      if (fetch_and_handle() || frame_pending() || Clock::now() - start >= kIdleWait) {
        break;
      }
    }
  }
  present_if_due();
  if (request != nullptr) *request = std::exchange(request_, Request::kNone);
  return menu_click_.next(mouse_);
}

int WindowDevice::read_key() {
  if (closed_) throw SessionEnd{1};
  ++stats_->key_reads;
  start_read(Reading::kKey);
  if (pending_scan_code_ >= 0) return std::exchange(pending_scan_code_, -1);
  while (fetch_and_handle()) {
  }
  while (keys_.empty()) {
    present_if_due();
    wait_for_input(frame_pending() ? std::optional(until_due()) : std::nullopt);
    while (fetch_and_handle()) {
    }
  }
  present_if_due();
  const KeyPress press = keys_.front();
  keys_.pop_front();
  if (press.kind == KeyPress::kExtended) {
    pending_scan_code_ = press.code;
    return 0;
  }
  return press.code;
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
  SDL_PumpEvents();
  check_alive();
  return handle_queued_events();
}

bool WindowDevice::handle_queued_events() {
  bool any = false;
  SDL_Event event;
  while (request_ == Request::kNone && !menu_click_.pressing() &&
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
void WindowDevice::wait_for_input(std::optional<Clock::duration> timeout) {
  const Clock::time_point start = Clock::now();
  if (x11_.fd >= 0) {
    std::array<pollfd, 2> fds{pollfd{x11_.fd, POLLIN, 0}, pollfd{g_signal_pipe[0], POLLIN, 0}};
    // To the microsecond: a frame due in 3.2 ms is not shown 0.8 ms late.
    timespec wait{};
    if (timeout) {
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(*timeout).count();
      wait = timespec{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    }
    ppoll(fds.data(), fds.size(), timeout ? &wait : nullptr, nullptr);
    if (fds[1].revents != 0) {
      char drained[16];
      while (read(g_signal_pipe[0], drained, sizeof drained) > 0) {
      }
    }
  } else {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout.value_or(kIdleWait)).count();
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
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
    case SDL_SYSWMEVENT:
      // SDL itself ignores a destroy from outside (xdotool windowclose, a window manager's kill).
      if (is_destroy_of(event, x11_.window)) {
        window_destroyed_ = true;
        end_session();
      }
      return false;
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
      note_input();
      move_pointer(event.motion.x, event.motion.y);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = button_bit(event.button.button);
      if (bit == 0) return false;
      note_input();
      move_pointer(event.button.x, event.button.y);
      const int before = mouse_.buttons;
      mouse_.buttons = event.type == SDL_MOUSEBUTTONDOWN ? before | bit : before & ~bit;
      return mouse_.buttons != before;
    }
    case SDL_KEYDOWN:
      note_input();
      handle_key_down(event.key);
      return false;
    case SDL_TEXTINPUT:
      if (std::exchange(swallow_text_, false)) return false;
      for (int code : latin1_codes(event.text.text)) type_ahead({KeyPress::kChar, code});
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
  // Undo and redo are requests while the main loop waits, key codes while
  // the program reads keys, and nothing while a tool reads the mouse; so are
  // Save and Load, as a click.
  if (const Request request = edit_request_for(down); request != Request::kNone && reading_ != Reading::kKey) {
    if (reading_ == Reading::kWaiting && request_ == Request::kNone) request_ = request;
    return;
  }
  if (const MenuKey menu = menu_key_for(down); menu != MenuKey::kNone && reading_ != Reading::kKey) {
    if (reading_ == Reading::kWaiting && request_ == Request::kNone && mouse_.buttons == 0) menu_click_.start(menu);
    return;
  }
  const KeyPress press = key_press_for(down);
  if (press.kind != KeyPress::kNone) type_ahead(press);
}

void WindowDevice::type_ahead(KeyPress press) {
  // A full buffer drops the key, as the PC keyboard buffer does.
  if (keys_.size() < kTypeAhead) keys_.push_back(press);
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

void WindowDevice::note_input() {
  if (!input_seen_) input_seen_ = Clock::now();
}

void WindowDevice::start_read(Reading reading) {
  reading_ = reading;
  // An input that changed nothing on the screen has no frame to wait for.
  if (input_seen_ && !input_to_show_ && frame_pending()) input_to_show_ = input_seen_;
  input_seen_.reset();
}

void WindowDevice::end_session() {
  close();
  throw SessionEnd{1};
}

void WindowDevice::present_if_due() {
  if (frame_pending() && Clock::now() - last_present_ >= frame_interval_) present();
}

Clock::duration WindowDevice::until_due() const {
  return std::max(Clock::duration::zero(), last_present_ + frame_interval_ - Clock::now());
}

void WindowDevice::present() {
  // Pacing counts from the start of a present, so a slow one does not stretch the interval.
  last_present_ = Clock::now();
  presented_generation_ = frame_generation();
  Rect changed{};
  const bool any_change = take_changed_rect(&changed);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  check_alive();
  if (surface == nullptr) return;
  if (surface != surface_) {
    surface_ = surface;
    needs_redraw_ = true;
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
      colours_[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
    }
  }
  const Letterbox box = letterbox(surface->w, surface->h);
  const Framebuffer& screen = framebuffer();
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  SDL_Rect shown{};
  bool any_shown = false;
  if (needs_redraw_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    draw_screen_rect(surface, box, kScreenRect, &shown);
    shown = SDL_Rect{0, 0, surface->w, surface->h};
    shown_ = screen;
    stats_->pixels_presented += shown_.size();
    any_shown = true;
  } else if (any_change) {
    // Only pixels that differ from what is shown count: a preview redrawn in
    // place presents nothing.
    Rect differ{kScreenWidth, kScreenHeight, -1, -1};
    for (int y = changed.y1; y <= changed.y2; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
      for (int x = changed.x1; x <= changed.x2; ++x) {
        if (screen[row + x] != shown_[row + x]) {
          differ = Rect{std::min(differ.x1, x), std::min(differ.y1, y), std::max(differ.x2, x), std::max(differ.y2, y)};
        }
      }
    }
    if (differ.x2 >= 0) {
      for (int y = differ.y1; y <= differ.y2; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
        std::copy(screen.begin() + row + differ.x1, screen.begin() + row + differ.x2 + 1, shown_.begin() + row + differ.x1);
      }
      stats_->pixels_presented += static_cast<std::size_t>(differ.x2 - differ.x1 + 1) * (differ.y2 - differ.y1 + 1);
      any_shown = draw_screen_rect(surface, box, differ, &shown);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  needs_redraw_ = false;
  if (!any_shown) {
    input_to_show_.reset();  // the answer changed no pixel after all
    return;
  }
  SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
  check_alive();
  if (stats_->frames_presented == 0) {
    stats_->first_frame_clock_s = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  }
  ++stats_->frames_presented;
  ++stats_->rects_presented;
  if (input_to_show_) {
    const double latency = ms_between(*input_to_show_, Clock::now());
    ++stats_->latency_samples;
    stats_->latency_total_ms += latency;
    stats_->latency_max_ms = std::max(stats_->latency_max_ms, latency);
    input_to_show_.reset();
  }
}

bool WindowDevice::draw_screen_rect(SDL_Surface* surface, const Letterbox& box, const Rect& r, SDL_Rect* shown) {
  Rect d{};
  if (!drawable_rect(box, r, &d)) return false;
  // The image may reach past a window that is still being resized.
  d = Rect{std::max(d.x1, 0), std::max(d.y1, 0), std::min(d.x2, surface->w - 1), std::min(d.y2, surface->h - 1)};
  if (d.x1 > d.x2 || d.y1 > d.y2) return false;
  const PixelTarget target{static_cast<std::uint8_t*>(surface->pixels), surface->pitch,
                           surface->format->BytesPerPixel};
  scale_into(framebuffer(), box, d, colours_, target, &columns_);
  *shown = SDL_Rect{d.x1, d.y1, d.x2 - d.x1 + 1, d.y2 - d.y1 + 1};
  return true;
}

void WindowDevice::toggle_fullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needs_redraw_ = true;
}

}  // namespace

std::unique_ptr<Device> open_window_device(const WindowOptions& options, WindowStats* stats) {
  return WindowDevice::open(options, stats);
}

}  // namespace paint16
