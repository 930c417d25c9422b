// Picture files in the browser: the page's picture store (web/picture_store.js)
// keeps each one as a record of the browser's IndexedDB. A Save waits,
// through Asyncify, until its record is committed.
#include <emscripten.h>

#include <cstdint>
#include <utility>

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/picture_store.h"

namespace paint16 {
namespace {

// 1 once kept; otherwise 0 and the reason in `reason`.
EM_ASYNC_JS(int, page_keep_picture, (const char* file_name, char* reason, int reason_size), {
  const why = await PictureStore.keep(UTF8ToString(file_name));
  if (!why) return 1;
  stringToUTF8(why, reason, reason_size);
  return 0;
});
EM_ASYNC_JS(void, page_fetch_picture, (const char* file_name), {
  await PictureStore.takeLatest(UTF8ToString(file_name));
});
EM_JS(void, page_picture_kept, (const std::uint8_t* screen, int x1, int y1, int x2, int y2), {
  PictureStore.pictureKept(screen, x1, y1, x2, y2);
});

constexpr int kReasonSize = 256;

std::function<void(PictureAccess, const std::string&)> listener;

}  // namespace

Status keep_picture_file(const std::string& file_name) {
  char reason[kReasonSize] = {};
  if (page_keep_picture(file_name.c_str(), reason, kReasonSize) != 0) {
    if (listener) listener(PictureAccess::kKept, file_name);
    return done();
  }
  return fail("cannot keep " + file_name + " in the browser's storage: " + reason);
}

void fetch_picture_file(const std::string& file_name) {
  page_fetch_picture(file_name.c_str());
  if (listener) listener(PictureAccess::kFetched, file_name);
}

void set_picture_listener(std::function<void(PictureAccess access, const std::string& file_name)> heard) {
  listener = std::move(heard);
}

void canvas_matches_picture_file() {
  page_picture_kept(framebuffer().data(), kPictureRect.x1, kPictureRect.y1, kPictureRect.x2, kPictureRect.y2);
}

}  // namespace paint16
