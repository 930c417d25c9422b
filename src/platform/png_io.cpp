#include "platform/png_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace paint16 {
namespace {

// The description of an indexed image in the palette, and the palette itself.
png_image palette_image(int width, int height, std::uint8_t (&colormap)[16 * 3]) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(kPalette.size());
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    colormap[3 * i] = kPalette[i].r;
    colormap[3 * i + 1] = kPalette[i].g;
    colormap[3 * i + 2] = kPalette[i].b;
  }
  return image;
}

}  // namespace

Status encode_palette_png(int width, int height, const std::uint8_t* indices, std::vector<std::uint8_t>* png) {
  std::uint8_t colormap[16 * 3];
  png_image image = palette_image(width, height, colormap);
  // One pass into a buffer as large as the PNG can be, rather than a first
  // pass that only measures; a zlib that needs more says how much.
  png->resize(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png->size();
  bool written = png_image_write_to_memory(&image, png->data(), &size, 0, indices, width, colormap) != 0;
  if (!written && size > png->size()) {
    png->resize(size);
    image = palette_image(width, height, colormap);
    written = png_image_write_to_memory(&image, png->data(), &size, 0, indices, width, colormap) != 0;
  }
  if (written) {
    png->resize(size);
    return done();
  }
  Failure failure = fail(std::string("cannot encode the PNG: ") + image.message);
  png_image_free(&image);
  return failure;
}

namespace {

// What the progressive reader's callbacks share. The callbacks set no C++
// objects up on the stack, as a libpng error leaves them with longjmp.
struct PngRead {
  int required_width = 0;  // 0: any size up to kMaxPngPixels
  int required_height = 0;
  std::string refusal;     // why the header was refused, to follow the file name
  bool started = false;    // some bytes were given to libpng
  std::string libpng_message;
  // The last warning: libpng only warns of a wrong Adler-32 check of the
  // image data, and then gives no more rows.
  std::string libpng_warning;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  bool complete = false;   // every row is in
  std::vector<Rgb> pixels;
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  static_cast<PngRead*>(png_get_error_ptr(png))->libpng_message = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp png, png_const_charp message) {
  static_cast<PngRead*>(png_get_error_ptr(png))->libpng_warning = message;
}

// The header: the size is checked before any pixel is decoded.
void on_png_info(png_structp png, png_infop info) {
  auto* read = static_cast<PngRead*>(png_get_progressive_ptr(png));
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  if (read->required_width != 0 &&
      (w != static_cast<png_uint_32>(read->required_width) || h != static_cast<png_uint_32>(read->required_height))) {
    read->refusal = " is " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
                    std::to_string(read->required_width) + "x" + std::to_string(read->required_height);
    png_error(png, "refused");
  }
  if (static_cast<unsigned long long>(w) * h > static_cast<unsigned long long>(kMaxPngPixels)) {
    read->refusal = ": the image is too large";
    png_error(png, "refused");
  }
  read->width = static_cast<int>(w);
  read->height = static_cast<int>(h);
  read->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  // Every colour type to 8-bit sRGB, transparency over black, as libpng's
  // simplified reader gives them: the file's gamma is its sRGB chunk, else
  // its gAMA; without either, 16-bit samples without a colour profile count
  // as linear light and 8-bit ones as sRGB. Alpha is applied in linear light.
  // cHRM would matter only in turning colour to grey, which is never done.
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_fixed_point file_gamma = PNG_DEFAULT_sRGB;
  if (png_get_valid(png, info, PNG_INFO_sRGB) == 0 && png_get_gAMA_fixed(png, info, &file_gamma) == 0) {
    const bool wide = png_get_bit_depth(png, info) == 16;
    const bool profile = png_get_valid(png, info, PNG_INFO_iCCP) != 0;
    file_gamma = wide && !profile ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB;
  }
  png_set_gamma_fixed(png, PNG_DEFAULT_sRGB, file_gamma);
  png_color_16 black{};
  png_set_background(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  png_set_scale_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  read->pixels.assign(static_cast<std::size_t>(w) * h, Rgb{0, 0, 0});
}

void on_png_row(png_structp png, png_bytep row, png_uint_32 row_number, int pass) {
  auto* read = static_cast<PngRead*>(png_get_progressive_ptr(png));
  if (row_number >= static_cast<png_uint_32>(read->height)) return;
  if (row != nullptr) {
    png_progressive_combine_row(png, reinterpret_cast<png_bytep>(&read->pixels[row_number * read->width]), row);
  }
  // The last row of the last pass: what follows is never read. libpng
  // would go on inflating whatever data follows, so it is left at once.
  if (row_number + 1 == static_cast<png_uint_32>(read->height) && (!read->interlaced || pass == 6)) {
    read->complete = true;
    png_longjmp(png, 1);
  }
}


// Gives the file to libpng until every row is in, the file ends or libpng
// stops with an error; true when every row is in.
bool feed_png(png_structp png, png_infop info, std::FILE* in, PngRead* read) {
  png_byte buffer[1 << 14];
  if (setjmp(png_jmpbuf(png)) != 0) return read->complete;
  png_set_progressive_read_fn(png, read, on_png_info, on_png_row, nullptr);
  while (!read->complete) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
    if (n == 0) break;
    read->started = true;
    png_process_data(png, info, buffer, n);
  }
  return read->complete;
}

}  // namespace

Result<RgbImage> read_png(const std::string& path, int width, int height) {
  static_assert(sizeof(Rgb) == 3);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (in == nullptr) {
    return fail(path + ": not a readable PNG file (" + std::strerror(errno) + ")");
  }
  PngRead read;
  read.required_width = width;
  read.required_height = height;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, on_png_error, on_png_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail(path + ": out of memory");
  }
  const bool ok = feed_png(png, info, in.get(), &read);
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok) return RgbImage{read.width, read.height, std::move(read.pixels)};
  if (!read.refusal.empty()) return fail(path + read.refusal);
  if (std::ferror(in.get())) return fail(path + ": not a readable PNG file (" + std::strerror(errno) + ")");
  if (read.width == 0) {
    return fail(path + ": not a readable PNG file (" +
                (read.libpng_message.empty() ? std::string(read.started ? "it ends early" : "it is empty")
                                             : read.libpng_message) +
                ")");
  }
  const bool bad_check = read.libpng_warning.find("ADLER32") != std::string::npos;
  const std::string why = !read.libpng_message.empty() ? read.libpng_message
                          : bad_check                  ? "its image data fails the Adler-32 check"
                                                       : "it ends early";
  return fail(path + ": damaged PNG file (" + why + ")");
}

}  // namespace paint16
