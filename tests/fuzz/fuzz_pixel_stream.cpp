// Fuzzes the pixel-stream decoder and Load of a picture file made of the
// fuzzed bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "base/session.h"
#include "io/picture_file.h"
#include "menu/save_load.h"
#include "fuzz/work_dir.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "shell/main_loop.h"
#include "platform/mouse.h"
#include "devices/replay_device.h"
#include "io/pixel_stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  paint16::fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace paint16;
  const std::span<const std::uint8_t> bytes(data, size);

  // Decoding never yields more pixels than asked, nor a colour above 15, and
  // what it yields survives another trip through the stream unchanged.
  const std::size_t want = size % 4096;
  const auto pixels = decode_pixels(bytes, want);
  if (pixels.size() > want) std::abort();
  for (auto c : pixels) {
    if (c > 15) std::abort();
  }
  const Bytes again = encode_pixels(pixels);
  if (decode_pixels(again, pixels.size()) != pixels) std::abort();

  const auto picture = decode_picture(bytes);
  if (picture.size() != kPicturePixels) std::abort();

  // Load of a file holding these bytes, named "pic" at the prompt.
  FILE* f = std::fopen("pic", "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  set_device(*ReplayDevice::from_text("type pic\nkey 13 13\n", "fuzz"));
  int gd = 0, gm = 0;
  initgraph(&gd, &gm, "");
  reset_session();
  session.filename = "NONAME";
  try {
    load();
  } catch (const SessionEnd&) {
  }
  for (int x = kPictureRect.x1; x <= kPictureRect.x2; ++x) {
    for (int y = kPictureRect.y1; y <= kPictureRect.y2; ++y) {
      const std::size_t i = std::size_t(x - kPictureRect.x1) * kPictureHeight + (y - kPictureRect.y1);
      if (getpixel(x, y) != picture[i]) std::abort();
    }
  }
  return 0;
}
