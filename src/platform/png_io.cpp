#include "platform/png_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/png_chunks.h"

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
  // libpng only warns of a wrong Adler-32 check of the image data, and of
  // data after the last row.
  bool bad_check = false;
  bool extra_data = false;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  bool complete = false;   // every row is in
  std::optional<SampleConverter> converter;
  // The samples of the row being read, or of every row of an interlaced image.
  std::vector<std::uint16_t> samples;
  std::vector<Rgb> pixels;
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  static_cast<PngRead*>(png_get_error_ptr(png))->libpng_message = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp png, png_const_charp message) {
  auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
  const std::string_view text = message;
  // "ADLER32 checksum mismatch" before the last row, "Truncated compressed
  // data" once it is in.
  if (text.find("ADLER32") != text.npos || text.find("Truncated compressed") != text.npos) read->bad_check = true;
  if (text.find("Extra compress") != text.npos) read->extra_data = true;
}

// How the file says its samples encode light: its sRGB chunk, else its
// gAMA, else sRGB at every depth, as other tools read an untagged file. An
// iCCP profile is not applied.
Transfer transfer_of(png_structp png, png_infop info) {
  png_fixed_point gamma = 0;
  if (png_get_valid(png, info, PNG_INFO_sRGB) != 0 || png_get_gAMA_fixed(png, info, &gamma) == 0) return Transfer{};
  return transfer_of_gama(gamma);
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
  read->converter.emplace(transfer_of(png, info));
  // Every colour type and depth as 16-bit RGBA in host order, for the one
  // conversion to sRGB over white.
  png_set_expand_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
  png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  read->samples.assign(static_cast<std::size_t>(w) * 4 * (read->interlaced ? h : 1), 0);
  read->pixels.assign(static_cast<std::size_t>(w) * h, Rgb{0, 0, 0});
}

void on_png_row(png_structp png, png_bytep row, png_uint_32 row_number, int pass) {
  auto* read = static_cast<PngRead*>(png_get_progressive_ptr(png));
  if (row_number >= static_cast<png_uint_32>(read->height) || read->complete) return;
  const std::size_t width = static_cast<std::size_t>(read->width);
  std::uint16_t* samples = &read->samples[read->interlaced ? row_number * width * 4 : 0];
  if (row != nullptr) png_progressive_combine_row(png, reinterpret_cast<png_bytep>(samples), row);
  if (!read->interlaced) read->converter->convert(samples, width, &read->pixels[row_number * width]);
  if (row_number + 1 == static_cast<png_uint_32>(read->height) && (!read->interlaced || pass == 6)) {
    if (read->interlaced) read->converter->convert(read->samples.data(), read->pixels.size(), read->pixels.data());
    read->complete = true;
  }
}

// The file, after the bytes already read from it.
struct PngSource {
  std::FILE* file;
  const std::uint8_t* prefix;
  std::size_t prefix_left;
  std::size_t read(png_byte* to, std::size_t want) {
    const std::size_t first = std::min(want, prefix_left);
    if (first > 0) {  // no prefix may be a null pointer
      std::memcpy(to, prefix, first);
      prefix += first;
      prefix_left -= first;
    }
    return first + (first < want ? std::fread(to + first, 1, want - first, file) : 0);
  }
};

std::uint32_t big_endian_u32(const png_byte* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Gives the file to libpng chunk by chunk until every row is in and the
// chunks of image data are over, the file ends or libpng stops with an
// error; true when every row is in. The chunks that hold image data are
// given whole, so that libpng checks their CRCs and the data's Adler-32;
// of the chunk after them only the header, which tells libpng the data has
// ended. Data after the last row stops at its first chunk: libpng inflates
// none of it.
bool feed_png(png_structp png, png_infop info, PngSource* in, PngRead* read) {
  png_byte buffer[kPngFeedPiece];
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_progressive_read_fn(png, read, on_png_info, on_png_row, nullptr);
  const auto give = [&](std::size_t want) {
    const std::size_t n = in->read(buffer, want);
    if (n > 0) {
      read->started = true;
      png_process_data(png, info, buffer, n);
    }
    return n == want;
  };
  if (!give(8)) return read->complete;  // the signature
  for (;;) {
    const std::size_t header = in->read(buffer, 8);
    const bool image_data = header == 8 && std::memcmp(buffer + 4, "IDAT", 4) == 0;
    if (header > 0) {
      read->started = true;
      png_process_data(png, info, buffer, header);
    }
    if (header < 8 || (read->complete && (!image_data || read->extra_data))) break;
    for (std::uint64_t left = std::uint64_t{big_endian_u32(buffer)} + 4; left > 0;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buffer));
      if (!give(n)) return read->complete && !read->bad_check;
      left -= n;
    }
  }
  return read->complete && !read->bad_check;
}

// What libpng found wrong in the image data, in words.
std::string damage_of(const PngRead& read) {
  const std::string& m = read.libpng_message;
  if (m.empty()) return read.bad_check ? "its image data fails the Adler-32 check" : "it ends early";
  if (const std::size_t colon = m.find(": CRC error"); colon != std::string::npos) {
    return "its " + m.substr(0, colon) + " chunk fails the CRC check";
  }
  if (m.find("Not enough compressed data") != std::string::npos) return "its image data ends early";
  return m;
}

}  // namespace

Result<RgbImage> read_png(const std::string& path, int width, int height) {
  static_assert(sizeof(Rgb) == 3);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (in == nullptr) {
    return fail(path + ": not a readable PNG file (" + std::strerror(errno) + ")");
  }
  return read_png_file(path, in.get(), {}, width, height);
}

Result<RgbImage> read_png_file(const std::string& path, std::FILE* in, const std::vector<std::uint8_t>& first_bytes,
                               int width, int height) {
  PngRead read;
  read.required_width = width;
  read.required_height = height;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, on_png_error, on_png_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail(path + ": out of memory");
  }
  PngSource source{in, first_bytes.data(), first_bytes.size()};
  const bool ok = feed_png(png, info, &source, &read);
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok) return RgbImage{read.width, read.height, std::move(read.pixels)};
  if (!read.refusal.empty()) return fail(path + read.refusal);
  if (std::ferror(in)) return fail(path + ": not a readable PNG file (" + std::strerror(errno) + ")");
  if (read.width == 0) {
    return fail(path + ": not a readable PNG file (" +
                (read.libpng_message.empty() ? std::string(read.started ? "it ends early" : "it is empty")
                                             : read.libpng_message) +
                ")");
  }
  return fail(path + ": damaged PNG file (" + damage_of(read) + ")");
}

}  // namespace paint16
