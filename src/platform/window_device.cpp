#include "platform/window_device.h"

#include <algorithm>
#include <array>
#include <utility>

namespace paint16 {
namespace {

// How long an idle mouse read waits for input: long enough that a polling
// loop costs next to nothing, short enough that the loop stays responsive.
constexpr int kIdleWaitMs = 10;
// The sleep between two fetches of events while waiting: input waits no
// longer than this before it is seen.
constexpr Uint32 kPollSleepMs = 4;
constexpr int kDefaultRefreshHz = 60;

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int button_bit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    default: return 0;
  }
}

struct ExtendedKey {
  SDL_Keycode key;
  int scan_code;
};

constexpr std::array kExtendedKeys{
    ExtendedKey{SDLK_F1, 59},       ExtendedKey{SDLK_F2, 60},     ExtendedKey{SDLK_F3, 61},
    ExtendedKey{SDLK_F4, 62},       ExtendedKey{SDLK_F5, 63},     ExtendedKey{SDLK_F6, 64},
    ExtendedKey{SDLK_F7, 65},       ExtendedKey{SDLK_F8, 66},     ExtendedKey{SDLK_F9, 67},
    ExtendedKey{SDLK_F10, 68},      ExtendedKey{SDLK_F11, 133},   ExtendedKey{SDLK_F12, 134},
    ExtendedKey{SDLK_HOME, 71},     ExtendedKey{SDLK_UP, 72},     ExtendedKey{SDLK_PAGEUP, 73},
    ExtendedKey{SDLK_LEFT, 75},     ExtendedKey{SDLK_RIGHT, 77},  ExtendedKey{SDLK_END, 79},
    ExtendedKey{SDLK_DOWN, 80},     ExtendedKey{SDLK_PAGEDOWN, 81}, ExtendedKey{SDLK_INSERT, 82},
    ExtendedKey{SDLK_DELETE, 83},
};

// With Num Lock off the keypad is a second set of cursor keys, as on a PC.
constexpr std::array kKeypadCursorKeys{
    ExtendedKey{SDLK_KP_7, 71}, ExtendedKey{SDLK_KP_8, 72}, ExtendedKey{SDLK_KP_9, 73},
    ExtendedKey{SDLK_KP_4, 75}, ExtendedKey{SDLK_KP_6, 77}, ExtendedKey{SDLK_KP_1, 79},
    ExtendedKey{SDLK_KP_2, 80}, ExtendedKey{SDLK_KP_3, 81}, ExtendedKey{SDLK_KP_0, 82},
    ExtendedKey{SDLK_KP_PERIOD, 83},
};

template <std::size_t N>
KeyPress find_extended(const std::array<ExtendedKey, N>& table, SDL_Keycode key) {
  for (const ExtendedKey& entry : table) {
    if (entry.key == key) return {KeyPress::kExtended, entry.scan_code};
  }
  return {};
}

bool is_letter(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z; }

}  // namespace

int fitting_scale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

Letterbox letterbox(int drawable_width, int drawable_height) {
  Letterbox box;
  box.scale = fitting_scale(drawable_width, drawable_height);
  box.x = (drawable_width - kScreenWidth * box.scale) / 2;
  box.y = (drawable_height - kScreenHeight * box.scale) / 2;
  return box;
}

void drawable_to_screen(const Letterbox& box, int px, int py, int* x, int* y) {
  *x = std::clamp(floor_div(px - box.x, box.scale), 0, kScreenWidth - 1);
  *y = std::clamp(floor_div(py - box.y, box.scale), 0, kScreenHeight - 1);
}

KeyPress key_press_for(SDL_Keycode key, Uint16 modifiers) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return {KeyPress::kChar, 13};
    case SDLK_BACKSPACE: return {KeyPress::kChar, 8};
    case SDLK_TAB: return {KeyPress::kChar, 9};
    case SDLK_ESCAPE: return {KeyPress::kChar, 27};
    default: break;
  }
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  // Ctrl+Alt is AltGr on some systems: its characters come as text.
  if (ctrl && !alt && is_letter(key)) return {KeyPress::kChar, key - SDLK_a + 1};
  if (KeyPress press = find_extended(kExtendedKeys, key); press.kind != KeyPress::kNone) {
    return press;
  }
  if ((modifiers & KMOD_NUM) == 0) return find_extended(kKeypadCursorKeys, key);
  return {};
}

std::vector<int> latin1_codes(std::string_view utf8) {
  std::vector<int> codes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > utf8.size()) {
      ++i;  // a stray byte is no character
      continue;
    }
    unsigned code_point = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    if (!valid) {
      ++i;
      continue;
    }
    i += length;
    const bool printable = (code_point >= 0x20 && code_point < 0x7F) ||
                           (code_point >= 0xA0 && code_point <= 0xFF);
    // Overlong forms of ASCII would decode into range: only the shortest form counts.
    const bool shortest = length == 1 || (length == 2 && code_point >= 0x80);
    if (printable && shortest) codes.push_back(static_cast<int>(code_point));
  }
  return codes;
}

std::unique_ptr<WindowDevice> WindowDevice::open(const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw WindowError(std::string("cannot start the video system: ") + SDL_GetError());
  }
  std::unique_ptr<WindowDevice> device(new WindowDevice());

  int scale = options.scale;
  if (scale <= 0) {
    SDL_Rect usable;
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? fitting_scale(usable.w, usable.h) : 1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  device->window_ = SDL_CreateWindow("paint16", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     kScreenWidth * scale, kScreenHeight * scale, flags);
  if (device->window_ == nullptr) {
    throw WindowError(std::string("cannot open the window: ") + SDL_GetError());
  }
  SDL_SetWindowMinimumSize(device->window_, kScreenWidth, kScreenHeight);
  // Presents are paced by the device itself, so the renderer must not block on vsync.
  device->renderer_ = SDL_CreateRenderer(device->window_, -1, 0);
  if (device->renderer_ == nullptr) {
    device->renderer_ = SDL_CreateRenderer(device->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (device->renderer_ == nullptr) {
    throw WindowError(std::string("cannot draw into the window: ") + SDL_GetError());
  }
  device->texture_ = SDL_CreateTexture(device->renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (device->texture_ == nullptr) {
    throw WindowError(std::string("cannot make the screen texture: ") + SDL_GetError());
  }
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(device->window_);
  const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : kDefaultRefreshHz;
  device->frame_interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
  device->palette_ = SDL_AllocPalette(static_cast<int>(kPalette.size()));
  if (device->palette_ == nullptr) {
    throw WindowError(std::string("cannot make the palette: ") + SDL_GetError());
  }
  std::array<SDL_Color, kPalette.size()> colours;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    colours[i] = SDL_Color{kPalette[i].r, kPalette[i].g, kPalette[i].b, 255};
  }
  SDL_SetPaletteColors(device->palette_, colours.data(), 0, static_cast<int>(colours.size()));
  SDL_StartTextInput();
  return device;
}

WindowDevice::~WindowDevice() { close(); }

void WindowDevice::close() {
  if (closed_) return;
  closed_ = true;
  if (palette_ != nullptr) SDL_FreePalette(palette_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  palette_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

MouseSample WindowDevice::read_mouse() {
  if (closed_) throw SessionEnd{1};
  ++stats_.mouse_reads;
  if (handle_queued_events()) {
    present_if_due();
    return mouse_;
  }
  present_if_due();
  // Input that has reached the display but not the queue ends the wait at
  // once. A pending frame that is not due yet shortens it, so it is shown on time.
  const int timeout = frame_pending() ? std::clamp(ms_until_due(), 1, kIdleWaitMs) : kIdleWaitMs;
  wait_and_handle(timeout);
  return mouse_;
}

int WindowDevice::read_key() {
  if (closed_) throw SessionEnd{1};
  ++stats_.key_reads;
  if (pending_scan_code_ >= 0) return std::exchange(pending_scan_code_, -1);
  SDL_PumpEvents();
  while (handle_queued_events()) {
  }
  while (keys_.empty()) {
    if (frame_pending()) present();
    wait_and_handle(-1);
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
  if (!closed_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool WindowDevice::handle_queued_events() {
  bool any = false;
  SDL_Event event;
  // Taking only what is queued already: each fetch from the display costs a
  // few system calls, and the wait below fetches anyway.
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    any = true;
    // Stop at a press or release so that the program sees it even when the
    // release follows at once (a quick click).
    if (handle_event(event)) break;
  }
  return any;
}

// SDL's blocking wait wakes itself with messages sent over a second X
// connection, and one still in flight when the window is destroyed ends the
// program with an X error. Fetching events between short sleeps keeps to the
// one connection and still costs next to nothing while idle.
bool WindowDevice::wait_and_handle(int timeout_ms) {
  SDL_Event event;
  const Clock::time_point start = Clock::now();
  bool got = false;
  for (;;) {
    SDL_PumpEvents();
    got = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    if (got || (timeout_ms >= 0 && Clock::now() - start >= std::chrono::milliseconds(timeout_ms))) break;
    SDL_Delay(kPollSleepMs);
  }
  stats_.seconds_waiting += std::chrono::duration<double>(Clock::now() - start).count();
  if (!got) return false;
  handle_event(event);
  return true;
}

bool WindowDevice::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      end_session();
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
      move_pointer(event.motion.x, event.motion.y);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = button_bit(event.button.button);
      if (bit == 0) return false;
      move_pointer(event.button.x, event.button.y);
      const int before = mouse_.buttons;
      mouse_.buttons = event.type == SDL_MOUSEBUTTONDOWN ? before | bit : before & ~bit;
      return mouse_.buttons != before;
    }
    case SDL_KEYDOWN:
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
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) {
    if (key.repeat == 0) toggle_fullscreen();
    return;
  }
  const KeyPress press = key_press_for(sym, mod);
  if (press.kind == KeyPress::kNone) return;
  // Some systems also send the letter of a Ctrl+letter as text.
  if (is_letter(sym)) swallow_text_ = true;
  type_ahead(press);
}

void WindowDevice::type_ahead(KeyPress press) {
  // A full buffer drops the key, as the PC keyboard buffer does.
  if (keys_.size() < kTypeAhead) keys_.push_back(press);
}

void WindowDevice::move_pointer(int window_x, int window_y) {
  int window_w = 0, window_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  // On high-density displays events come in window units, drawing in pixels.
  const int px = window_w > 0 ? static_cast<int>(static_cast<long long>(window_x) * out_w / window_w) : window_x;
  const int py = window_h > 0 ? static_cast<int>(static_cast<long long>(window_y) * out_h / window_h) : window_y;
  drawable_to_screen(letterbox(out_w, out_h), px, py, &mouse_.x, &mouse_.y);
}

void WindowDevice::end_session() {
  close();
  throw SessionEnd{1};
}

bool WindowDevice::frame_pending() {
  if (needs_redraw_) return true;
  const std::uint64_t generation = frame_generation();
  if (generation != checked_generation_) {
    // Redrawing a pixel in its own colour counts as a change; comparing keeps
    // such loops from uploading identical frames.
    differs_ = framebuffer() != shown_;
    checked_generation_ = generation;
  }
  return differs_;
}

void WindowDevice::present_if_due() {
  if (frame_pending() && Clock::now() - last_present_ >= frame_interval_) present();
}

int WindowDevice::ms_until_due() const {
  const auto left = last_present_ + frame_interval_ - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void WindowDevice::present() {
  // Pacing counts from the start of a present, so a slow one does not stretch the interval.
  last_present_ = Clock::now();
  const Framebuffer& screen = framebuffer();
  // SDL's own blit turns the palette indices into colours; it only reads them.
  SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(screen.data()), kScreenWidth, kScreenHeight, 8,
                                                            kScreenWidth, SDL_PIXELFORMAT_INDEX8);
  void* texels = nullptr;
  int pitch = 0;
  if (indexed != nullptr && SDL_SetSurfacePalette(indexed, palette_) == 0 &&
      SDL_LockTexture(texture_, nullptr, &texels, &pitch) == 0) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(texels, kScreenWidth, kScreenHeight, 32, pitch,
                                                             SDL_PIXELFORMAT_ARGB8888);
    if (target != nullptr) SDL_BlitSurface(indexed, nullptr, target, nullptr);
    SDL_FreeSurface(target);
    SDL_UnlockTexture(texture_);
  }
  SDL_FreeSurface(indexed);

  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const Letterbox box = letterbox(out_w, out_h);
  const SDL_Rect target{box.x, box.y, kScreenWidth * box.scale, kScreenHeight * box.scale};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);

  shown_ = screen;
  checked_generation_ = frame_generation();
  differs_ = false;
  needs_redraw_ = false;
  ++stats_.frames_presented;
}

void WindowDevice::toggle_fullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needs_redraw_ = true;
}

}  // namespace paint16
