#include "devices/web_device.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

#include "platform/graphics.h"
#include "platform/picture_store.h"
#include "devices/utf8.h"

namespace paint16 {
namespace {

// The page's side of the seam lives in web/paint16_page.js; these are the
// calls into it. Events come one at a time, as the numbers of
// WebEventKind and up to two strings (a key's name and its code).
enum WebEventKind { kNoEvent = 0, kPointerMove = 1, kButton = 2, kKeyDown = 3, kFocusLost = 4 };
enum KeyFlags { kCtrl = 1, kAlt = 2, kMeta = 4, kNumLock = 8, kShift = 16 };

EM_JS(int, page_take_event, (int* fields, char* text, int text_size), {
  return Paint16Page.takeEvent(fields, text, text_size);
});
EM_JS(int, page_take_request, (char* text, int text_size, int* length), {
  return Paint16Page.takeRequest(text, text_size, length);
});
EM_JS(void, page_answer, (int id, int ok, const char* text, int length), {
  Paint16Page.answer(id, ok, HEAPU8.slice(text, text + length));
});
EM_JS(void, page_present, (const std::uint8_t* rgba, int x, int y, int w, int h), {
  Paint16Page.present(HEAPU8.subarray(rgba, rgba + w * h * 4), x, y, w, h);
});
EM_JS(void, page_pointer_visible, (int visible), { Paint16Page.pointerVisible(visible); });
EM_JS(void, page_session_over, (int status), { Paint16Page.sessionOver(status); });
EM_JS(void, page_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, page_announce, (const char* text), { Paint16Page.announce(UTF8ToString(text)); });
EM_JS(void, page_toggle_fullscreen, (), { Paint16Page.toggleFullscreen(); });
EM_ASYNC_JS(void, page_wait, (int timeout_ms), { await Paint16Page.wait(timeout_ms); });
EM_JS(void, page_paste, (), { Paint16Transfer.pasteFromClipboard(); });

constexpr int kTextSize = 256;
constexpr int kRequestSize = 4096;

// The NUL-separated strings of a buffer filled by the page; an empty one
// at the end too.
std::vector<std::string> split_words(const char* text, int length) {
  std::vector<std::string> words;
  const char* end = text + length;
  for (const char* p = text;; ++p) {
    const char* nul = std::find(p, end, '\0');
    words.emplace_back(p, nul);
    if (nul == end) break;
    p = nul;
  }
  return words;
}

}  // namespace

WebDevice::WebDevice() : rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4) {
  changes_.open();
  // The name the program starts with, as the window's first title.
  show_picture_name("NONAME");
}

MouseSample WebDevice::read_pointer(Reading reading, Request* request) {
  if (closed_) throw SessionEnd{1};
  input_.start_read(reading);
  serve_requests();
  if (!handle_queued_events() && !input_.click_pending()) {
    present_and_wait(kIdleWaitMs);
    handle_queued_events();
  }
  if (request != nullptr) {
    *request = input_.take_request();
    if (*request != Request::kNone) {
      script_.request(*request);
      return mouse_;
    }
  }
  const MouseSample sample = input_.next_mouse(mouse_);
  script_.mouse(sample);
  return sample;
}

int WebDevice::read_key() {
  if (closed_) throw SessionEnd{1};
  input_.start_read(Reading::kKey);
  if (!input_.scan_code_pending()) {
    while (handle_queued_events()) {
    }
    while (!input_.has_key()) {
      serve_requests();
      present_and_wait(-1);
      while (handle_queued_events()) {
      }
    }
  }
  const int code = input_.next_key();
  script_.key(code);
  return code;
}

void WebDevice::set_pointer_visible(bool visible) {
  if (!closed_) page_pointer_visible(visible ? 1 : 0);
}

void WebDevice::show_picture_name(std::string_view name) {
  const std::string title = utf8_from_latin1(name) + " - paint16";
  page_title(title.c_str());
}

void WebDevice::announce(std::string_view text) { page_announce(utf8_from_latin1(text).c_str()); }

void WebDevice::close() {
  if (closed_) return;
  present();
  closed_ = true;
}

void WebDevice::serve_after_session(int status) {
  close();
  page_session_over(status);
  int fields[4];
  char text[kTextSize];
  for (;;) {
    serve_requests();
    // Input has no one to go to any more; left queued it would end every wait at once.
    while (page_take_event(fields, text, kTextSize) != kNoEvent) {
    }
    page_wait(-1);
  }
}

std::string WebDevice::recording() const {
  return script_.script();
}

bool WebDevice::handle_queued_events() {
  bool any = false;
  int fields[4];
  char text[kTextSize];
  while (input_.takes_events()) {
    const int kind = page_take_event(fields, text, kTextSize);
    if (kind == kNoEvent) return any;
    any = true;
    switch (kind) {
      case kPointerMove:
        mouse_.x = fields[0];
        mouse_.y = fields[1];
        break;
      case kButton: {
        mouse_.x = fields[0];
        mouse_.y = fields[1];
        const int before = mouse_.buttons;
        mouse_.buttons = fields[3] != 0 ? before | fields[2] : before & ~fields[2];
        // Stop at a press or release so that the program sees it even when
        // the release follows at once (a quick click).
        if (mouse_.buttons != before) return true;
        break;
      }
      case kKeyDown: {
        const std::string_view key(text);
        const std::string_view code(text + key.size() + 1);
        const int flags = fields[0];
        handle_key(WebKeyEvent{key, code, (flags & kShift) != 0, (flags & kCtrl) != 0, (flags & kAlt) != 0,
                               (flags & kMeta) != 0, (flags & kNumLock) != 0});
        break;
      }
      case kFocusLost:
        // The releases no longer reach us; a held button must not stay held.
        if (mouse_.buttons != 0) {
          mouse_.buttons = 0;
          return true;
        }
        break;
      default:
        break;
    }
  }
  return any;
}

void WebDevice::handle_key(const WebKeyEvent& event) {
  const KeyDown down = key_down_for(event);
  if (toggles_fullscreen(down)) {
    page_toggle_fullscreen();
    return;
  }
  if (input_.take_shortcut(down, mouse_.buttons)) return;
  // Ctrl+V, while the main loop waits, has the page import the clipboard's
  // image; it is no input.
  if (down.key == Key::kLetter && down.letter == 'v' && down.ctrl && !down.alt &&
      input_.reading() != Reading::kKey) {
    if (input_.reading() == Reading::kWaiting) page_paste();
    return;
  }
  // A key with a code of its own types no character, as in the window.
  if (const KeyPress press = key_press_for(down); press.kind != KeyPress::kNone) {
    input_.type_ahead(press);
  } else if (const int c = typed_character(event); c >= 0) {
    input_.type_ahead({KeyPress::kChar, c});
  }
}

void WebDevice::serve_requests() {
  if (!handler_) return;
  char text[kRequestSize];
  for (;;) {
    int length = 0;
    const int id = page_take_request(text, kRequestSize, &length);
    if (id < 0) return;
    const PageAnswer answer = handler_(PageRequest{split_words(text, length)});
    page_answer(id, answer.ok ? 1 : 0, answer.text.data(), static_cast<int>(answer.text.size()));
  }
}

void WebDevice::present_and_wait(int timeout_ms) {
  present();
  page_wait(timeout_ms);
}

void WebDevice::present() {
  // The canvas the program starts with is what the page warns of losing changes to.
  if (!presented_) canvas_matches_picture_file();
  presented_ = true;
  Rect r;
  if (!changes_.take(&r)) return;
  const Framebuffer& screen = framebuffer();
  const int w = r.width();
  const int h = r.height();
  std::uint8_t* out = rgba_.data();
  for (int y = r.y1; y <= r.y2; ++y) {
    const std::uint8_t* row = screen.data() + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = r.x1; x <= r.x2; ++x) {
      const Rgb c = kPalette[row[x] & 15];
      *out++ = c.r;
      *out++ = c.g;
      *out++ = c.b;
      *out++ = 255;
    }
  }
  page_present(rgba_.data(), r.x1, r.y1, w, h);
}

}  // namespace paint16
