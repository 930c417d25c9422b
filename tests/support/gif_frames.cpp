#include "support/gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace paint16::test {

GifAnimation read_gif(const std::string& path) {
  GifAnimation out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    out.error = GifErrorString(error);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    out.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      out.palette.insert(out.palette.end(), {c.Red, c.Green, c.Blue});
    }
  }
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = image.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
        const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
        out.loops_forever = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
      }
    }
    GifFrame frame;
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay_cs = control.DelayTime;
      frame.disposal = control.DisposalMode;
      frame.transparent = control.TransparentColor;
    }
    const GifImageDesc& d = image.ImageDesc;
    if (d.ColorMap != nullptr) out.local_palettes = true;
    frame.left = d.Left;
    frame.top = d.Top;
    frame.width = d.Width;
    frame.height = d.Height;
    const std::vector<std::uint8_t> before = screen;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int sx = d.Left + x;
        const int sy = d.Top + y;
        const int index = image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
        if (sx < out.width && sy < out.height && index != frame.transparent) {
          screen[static_cast<std::size_t>(sy) * out.width + sx] = static_cast<std::uint8_t>(index);
        }
      }
    frame.screen = screen;
    if (frame.disposal == DISPOSE_BACKGROUND) {
      for (int y = d.Top; y < std::min(out.height, d.Top + d.Height); ++y)
        for (int x = d.Left; x < std::min(out.width, d.Left + d.Width); ++x) {
          screen[static_cast<std::size_t>(y) * out.width + x] = static_cast<std::uint8_t>(gif->SBackGroundColor);
        }
    } else if (frame.disposal == DISPOSE_PREVIOUS) {
      screen = before;
    }
    out.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  out.ok = true;
  return out;
}

}  // namespace paint16::test
