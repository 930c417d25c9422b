// Draws the program's icon with its own graphics layer, in its 16-colour
// palette, and writes it as PNG files at the sizes the desktop asks for.
//
//   icongen OUTDIR SIZE...
//   icongen --source FILE SIZE
//
// writes OUTDIR/paint16-SIZE.png for each SIZE from 16 to 256 pixels; with
// --source, FILE is a C++ source of the icon's pixels at SIZE for the window
// (devices/window_icon.h), so that the window shows the installed icon. The icon
// is the program's screen in miniature: the blue title band, the grey menu
// bar, the tool column, the white canvas with a pencil zigzag, a hatched
// rectangle and a filled circle, and the row of colours along the bottom.
// Each size is drawn afresh rather than shrunk, so that its lines stay one
// pixel wide or more and its edges stay sharp.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/png_io.h"

namespace {

using namespace paint16;

// The icon is laid out on a 256-unit square and each size scales it.
constexpr int kDesign = 256;
constexpr int kMinSize = 16;
constexpr int kMaxSize = kScreenHeight;  // the icon is drawn on the screen, so it must fit there

// Where a coordinate of the 256-unit design falls on an icon of `size` pixels.
struct Scale {
  int size;
  int operator()(int v) const { return (v * size + kDesign / 2) / kDesign; }
  // A stroke width: one pixel per 64 design units, at least one.
  int stroke() const { return size >= 64 ? size / 64 : 1; }
};

// A filled box in one colour from (left, top) up to but not including
// (right, bottom), in design units, so that neighbouring boxes meet exactly.
void solid_box(const Scale& s, int left, int top, int right, int bottom, int colour) {
  setfillstyle(SOLID_FILL, colour);
  // A box narrower than a pixel on a small icon still shows as one pixel.
  bar(s(left), s(top), std::max(s(left), s(right) - 1), std::max(s(top), s(bottom) - 1));
}

// A line of the design's stroke width: the same line repeated one pixel lower each time.
void thick_line(const Scale& s, int x1, int y1, int x2, int y2, int colour) {
  setcolor(colour);
  for (int d = 0; d < s.stroke(); ++d) line(s(x1), s(y1) + d, s(x2), s(y2) + d);
}

void draw_frame(const Scale& s) {
  solid_box(s, 0, 0, 256, 256, CYAN);
  solid_box(s, 0, 0, 256, 24, BLUE);
  solid_box(s, 0, 24, 256, 48, LIGHTGRAY);
  if (s.size >= 48) {
    // The menu bar's separators, as the program draws them between its labels.
    setcolor(BLUE);
    for (int x : {48, 96, 144, 192}) line(s(x), s(24), s(x), s(48) - 1);
  }
  // The tool column, its buttons two by two.
  solid_box(s, 8, 56, 44, 196, LIGHTGRAY);
  if (s.size >= 64) {
    setcolor(DARKGRAY);
    for (int y = 56; y <= 196; y += 28) line(s(8), s(y), s(44) - 1, s(y));
    line(s(26), s(56), s(26), s(196) - 1);
  }
  solid_box(s, 52, 56, 248, 196, WHITE);
  if (s.size >= 32) {
    setcolor(BLACK);
    rectangle(s(52), s(56), s(248) - 1, s(196) - 1);
  }
}

void draw_picture(const Scale& s) {
  // A red pencil zigzag across the top of the canvas.
  const int zig[][2] = {{64, 92}, {88, 68}, {112, 92}, {136, 68}, {160, 92}};
  for (int i = 0; i + 1 < 5; ++i) thick_line(s, zig[i][0], zig[i][1], zig[i + 1][0], zig[i + 1][1], RED);
  // A rectangle in the blue hatch; the pattern's 8-pixel cell only reads as
  // a hatch on the larger sizes.
  setfillstyle(s.size >= 64 ? HATCH_FILL : SOLID_FILL, BLUE);
  bar(s(64), s(112), s(136), s(184));
  // A magenta disc with its outline.
  setcolor(MAGENTA);
  setfillstyle(SOLID_FILL, MAGENTA);
  pieslice(s(200), s(132), 0, 360, s(36));
  // A green line under the disc; on the small sizes it would merge with the disc.
  if (s.size >= 48) thick_line(s, 152, 186, 240, 164, GREEN);
}

void draw_colour_row(const Scale& s) {
  solid_box(s, 8, 204, 248, 248, LIGHTGRAY);
  const int colours[] = {BLACK, BLUE, GREEN, RED, MAGENTA, BROWN, YELLOW, WHITE};
  for (int i = 0; i < 8; ++i) {
    const int left = 16 + i * 29;
    solid_box(s, left, 212, left + 24, 240, colours[i]);
  }
}

// The icon of `size` pixels: drawn in the top-left corner of the screen, then read back.
std::vector<std::uint8_t> draw_icon(int size) {
  int driver = 0;
  int mode = 0;
  initgraph(&driver, &mode, "");
  const Scale s{size};
  draw_frame(s);
  draw_picture(s);
  draw_colour_row(s);
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels.push_back(static_cast<std::uint8_t>(getpixel(x, y)));
  return pixels;
}

// Writes the pixels of the icon of `size` pixels as the array window_icon.h declares.
bool write_source(const std::string& path, int size) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  std::fprintf(out,
               "// Written by generators/icongen.cpp: the installed icon at %d pixels, palette indices row by row.\n"
               "#include \"devices/window_icon.h\"\n\n"
               "namespace paint16 {\n\n"
               "static_assert(kWindowIconSize == %d, \"icongen draws the window's icon at another size\");\n\n"
               "const std::uint8_t kWindowIconPixels[kWindowIconSize * kWindowIconSize] = {\n",
               size, size);
  const std::vector<std::uint8_t> pixels = draw_icon(size);
  for (int y = 0; y < size; ++y) {
    std::fputs("   ", out);
    for (int x = 0; x < size; ++x) std::fprintf(out, " %d,", pixels[static_cast<std::size_t>(y) * size + x]);
    std::fputs("\n", out);
  }
  std::fputs("};\n\n}  // namespace paint16\n", out);
  const bool written = std::ferror(out) == 0;
  return std::fclose(out) == 0 && written;
}

// A size given on the command line, or 0 when it is out of range.
int icon_size(const char* arg) {
  const int size = std::atoi(arg);
  if (size >= kMinSize && size <= kMaxSize) return size;
  std::fprintf(stderr, "icongen: a size from %d to %d, not %s\n", kMinSize, kMaxSize, arg);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::string(argv[1]) == "--source" && argc != 4)) {
    std::fprintf(stderr, "usage: icongen OUTDIR SIZE...\n       icongen --source FILE SIZE\n");
    return 2;
  }
  if (std::string(argv[1]) == "--source") {
    const int size = icon_size(argv[3]);
    if (size == 0) return 2;
    if (write_source(argv[2], size)) return 0;
    std::fprintf(stderr, "icongen: cannot write %s\n", argv[2]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = icon_size(argv[i]);
    if (size == 0) return 2;
    const std::string path = std::string(argv[1]) + "/paint16-" + std::to_string(size) + ".png";
    if (const paint16::Status written = write_palette_png(path, size, size, draw_icon(size).data()); !written) {
      std::fprintf(stderr, "icongen: %s\n", written.message().c_str());
      return 1;
    }
  }
  return 0;
}
