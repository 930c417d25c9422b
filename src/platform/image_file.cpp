#include "platform/image_file.h"

#include <SDL_image.h>
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/image_header.h"
#include "platform/png_io.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The most bytes a file other than PNG may hold: far more than any image of
// kMaxPngPixels needs, so that a stream without end is refused.
constexpr std::size_t kMaxImageFileBytes = std::size_t{256} << 20;

// The rest of the file after `b`, up to kMaxImageFileBytes; false when there is more.
bool read_rest(std::FILE* in, Bytes* b) {
  std::uint8_t buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    if (b->size() + n > kMaxImageFileBytes) return false;
    b->insert(b->end(), buffer, buffer + n);
  }
  return true;
}

// Decodes the file's bytes with SDL2_image, as sRGB samples: JPEG, BMP,
// WebP and TIFF, each with the decoder of the kind its signature names, so
// that no other of SDL2_image's decoders (its SVG one leaks on a damaged
// file) ever reads them. Its GIF decoder is left alone, as a damaged file
// can make it free what it never allocated, or take half a minute.
Result<RgbImage> decode_other(const std::string& path, const Bytes& bytes) {
  SDL_Surface* (*const load)(SDL_RWops*) = bytes[0] == 0xFF  ? &IMG_LoadJPG_RW
                                           : bytes[0] == 'B' ? &IMG_LoadBMP_RW
                                           : bytes[0] == 'R' ? &IMG_LoadWEBP_RW
                                                             : &IMG_LoadTIF_RW;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = source != nullptr ? load(source) : nullptr;
  if (source != nullptr) SDL_RWclose(source);
  if (decoded == nullptr) return fail(path + ": damaged image file (" + IMG_GetError() + ")");
  // A colour key becomes alpha in the conversion.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (rgba == nullptr) return fail(path + ": out of memory");
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(rgba, &SDL_FreeSurface);
  if (static_cast<long>(rgba->w) * rgba->h > kMaxPngPixels) return fail(path + ": the image is too large");
  return image_of_rgba8(rgba->w, rgba->h, static_cast<const std::uint8_t*>(rgba->pixels),
                        static_cast<std::size_t>(rgba->pitch), Transfer{});
}

// The bytes of a GIF, read by giflib as it asks for them.
struct GifBytes {
  const Bytes* bytes;
  std::size_t at = 0;
};
int read_gif_bytes(GifFileType* gif, GifByteType* to, int n) {
  auto* from = static_cast<GifBytes*>(gif->UserData);
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), from->bytes->size() - from->at);
  std::memcpy(to, from->bytes->data() + from->at, count);
  from->at += count;
  return static_cast<int>(count);
}

// Decodes a GIF's first frame with giflib, which reads only as far as that
// frame: on its screen (made as large as the frame, as image_size counts
// it), the rest of the screen transparent, as a browser shows it.
Result<RgbImage> decode_gif(const std::string& path, const Bytes& bytes) {
  const auto damaged = [&](int error) {
    const char* what = GifErrorString(error);  // none for some codes
    return fail(path + ": damaged image file (" + std::string(what != nullptr ? what : "it cannot be read") + ")");
  };
  GifBytes source{&bytes};
  int error = D_GIF_SUCCEEDED;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpen(&source, &read_gif_bytes, &error),
                                                            [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  if (gif == nullptr) return damaged(error);
  int transparent = NO_TRANSPARENT_COLOR;
  for (GifRecordType type;;) {
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return damaged(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return fail(path + ": damaged image file (it holds no image)");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return damaged(gif->Error);
      GraphicsControlBlock control;
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 &&
          DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        transparent = control.TransparentColor;
      }
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return damaged(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return damaged(gif->Error);
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr) return fail(path + ": damaged image file (it has no colour table)");
    const int width = std::max(gif->SWidth, frame.Width);
    const int height = std::max(gif->SHeight, frame.Height);
    if (width <= 0 || height <= 0 || frame.Width <= 0 || frame.Height <= 0) {
      return fail(path + ": damaged image file (its size is nought)");
    }
    if (static_cast<long>(width) * height > kMaxPngPixels) return fail(path + ": the image is too large");
    const int left = std::min(frame.Left, width - frame.Width);
    const int top = std::min(frame.Top, height - frame.Height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.Width));
    // An interlaced frame's rows come every 8th from 0, every 8th from 4,
    // every 4th from 2, then every 2nd from 1.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = frame.Interlace ? 0 : 3; pass < 4; ++pass) {
      for (int y = frame.Interlace ? kStart[pass] : 0; y < frame.Height; y += frame.Interlace ? kStep[pass] : 1) {
        if (DGifGetLine(gif.get(), row.data(), frame.Width) == GIF_ERROR) return damaged(gif->Error);
        std::uint8_t* out = &rgba[(static_cast<std::size_t>(top + y) * width + left) * 4];
        for (const GifPixelType index : row) {
          // An index past the colour table shows as black.
          if (index != transparent) {
            const bool known = index < colours->ColorCount;
            out[0] = known ? colours->Colors[index].Red : 0;
            out[1] = known ? colours->Colors[index].Green : 0;
            out[2] = known ? colours->Colors[index].Blue : 0;
            out[3] = 255;
          }
          out += 4;
        }
      }
    }
    return image_of_rgba8(width, height, rgba.data(), static_cast<std::size_t>(width) * 4, Transfer{});
  }
}

}  // namespace

Result<RgbImage> read_image(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (in == nullptr) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  // Enough for any kind's signature; the rest is read by the kind's reader.
  Bytes bytes(12);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in.get()));
  if (std::ferror(in.get())) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  const ImageKind kind = image_kind(bytes);
  if (kind == ImageKind::kPng) return read_png_file(path, in.get(), bytes);
  if (kind == ImageKind::kNone) {
    return fail(path + (bytes.empty() ? ": not an image file (it is empty)"
                                      : ": not an image file paint16 reads (PNG, JPEG, GIF, BMP, WebP or TIFF)"));
  }
  if (!read_rest(in.get(), &bytes)) return fail(path + ": the file is too large");
  if (std::ferror(in.get())) return fail(path + ": not a readable image file (" + std::strerror(errno) + ")");
  const std::optional<ImageSize> size = image_size(bytes);
  if (!size) return fail(path + ": damaged image file (its header is not whole)");
  if (size->width > kMaxPngPixels / size->height) return fail(path + ": the image is too large");
  const bool gif = bytes.size() >= 4 && std::memcmp(bytes.data(), "GIF8", 4) == 0;
  return gif ? decode_gif(path, bytes) : decode_other(path, bytes);
}

}  // namespace paint16
