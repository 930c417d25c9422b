#include "devices/timelapse_gif.h"

#include <gif_lib.h>

#include <memory>

#include "platform/graphics.h"
#include "platform/output_file.h"

namespace paint16 {
namespace {

// The 16 colours take 4 bits a pixel.
constexpr int kColourBits = 4;

int append_to_buffer(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

// The application extension that makes a browser loop the animation for ever.
bool put_loop_forever(GifFileType* gif) {
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kForever[] = {1, 0, 0};  // sub-block 1: a loop count of 0
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kForever, kForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Each frame stays on screen under the next, which draws only its rectangle.
bool put_frame(GifFileType* gif, const TimelapseFrame& frame) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = (frame.delay_ms + 5) / 10;  // hundredths of a second
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  const int width = frame.rect.x2 - frame.rect.x1 + 1;
  const int height = frame.rect.y2 - frame.rect.y1 + 1;
  // giflib takes the pixels as not const, and does not change them.
  auto* pixels = const_cast<GifPixelType*>(frame.pixels.data());
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
         EGifPutImageDesc(gif, frame.rect.x1, frame.rect.y1, width, height, false, nullptr) == GIF_OK &&
         EGifPutLine(gif, pixels, width * height) == GIF_OK;
}

}  // namespace

Status encode_timelapse_gif(const std::vector<TimelapseFrame>& frames, std::vector<std::uint8_t>* out) {
  out->clear();
  int status = 0;
  GifFileType* gif = EGifOpen(out, append_to_buffer, &status);
  if (gif == nullptr) {
    return fail(std::string("cannot encode the GIF: ") + GifErrorString(status));
  }
  EGifSetGifVersion(gif, true);
  GifColorType colours[16];
  for (std::size_t i = 0; i < kPalette.size(); ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> palette(GifMakeMapObject(16, colours),
                                                                     &GifFreeMapObject);
  bool ok = palette != nullptr &&
            EGifPutScreenDesc(gif, kScreenWidth, kScreenHeight, kColourBits, 0, palette.get()) == GIF_OK &&
            put_loop_forever(gif);
  for (std::size_t i = 0; ok && i < frames.size(); ++i) ok = put_frame(gif, frames[i]);
  if (!ok) status = gif->Error;
  int close_status = 0;
  if (EGifCloseFile(gif, &close_status) != GIF_OK && ok) {
    ok = false;
    status = close_status;
  }
  if (!ok) return fail(std::string("cannot encode the GIF: ") + GifErrorString(status));
  return done();
}

Status write_timelapse_gif(const std::string& path, const std::vector<TimelapseFrame>& frames) {
  std::vector<std::uint8_t> gif;
  if (Status encoded = encode_timelapse_gif(frames, &gif); !encoded) return encoded;
  return write_output_file(path, gif, /*sync=*/false);
}

}  // namespace paint16
