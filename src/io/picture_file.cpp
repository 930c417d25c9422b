#include "io/picture_file.h"

#include <filesystem>
#include <limits>
#include <optional>

#include "base/state.h"
#include "platform/file_name.h"
#include "platform/graphics.h"
#include "platform/picture_store.h"
#include "io/file_io.h"
#include "io/pixel_stream.h"

namespace paint16 {
namespace {

// Reads the front of the picture file `file`, the latest kept copy.
Result<std::vector<std::uint8_t>> read_picture_front(const std::string& file) {
  fetch_picture_file(file);
  return read_file_front(file, kPicturePixels * kMaxBytesPerPixel, Links::follow);
}

}  // namespace

bool is_picture_name(std::string_view name) { return is_bare_name(name); }

std::vector<std::uint8_t> decode_picture(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> pixels = decode_pixels(bytes, kPicturePixels);
  pixels.resize(kPicturePixels, WHITE);
  return pixels;
}

Status write_picture_file(const std::string& name) {
  const std::string file = file_name_for(name);
  if (!is_picture_name(name)) return fail("not a picture name: " + file);
  // The rename keeps an earlier file whole when writing fails; waiting for
  // the disk as well would make Save several times slower than the write.
  // A picture the user may write in a directory the user may not is
  // written in place, as opening it for writing would.
  if (Status written = replace_file(file, encode_rect(kPictureRect), /*sync=*/false, Fallback::kInPlace); !written) {
    return written;
  }
  return keep_picture_file(file);
}

Result<std::vector<std::uint8_t>> read_picture_file(const std::string& name) {
  if (!is_picture_name(name)) return fail("not a picture name: " + file_name_for(name));
  Result<std::vector<std::uint8_t>> bytes = read_picture_front(file_name_for(name));
  if (bytes) return bytes;
  const std::optional<std::string> earlier = earlier_file_name_for(name);
  return earlier ? read_picture_front(*earlier) : bytes;
}

Result<std::vector<std::uint8_t>> read_whole_picture(const std::string& path) {
  // One byte more than the largest picture shows a file that is too long.
  const std::size_t limit = kPicturePixels * kMaxBytesPerPixel + 1;
  const Result<std::vector<std::uint8_t>> bytes = read_file_front(path, limit, Links::follow);
  if (!bytes) {
    const std::string& reason = bytes.message();
    return fail("cannot read the picture file " + path + (reason.empty() ? "" : ": " + reason));
  }
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    if ((*bytes)[i] > WHITE) {
      return fail(path + " is not a picture file: byte " + std::to_string(i) + " is " + std::to_string((*bytes)[i]) +
                  ", not a colour 0..15");
    }
  }
  std::vector<std::uint8_t> pixels = decode_pixels(*bytes, std::numeric_limits<std::size_t>::max());
  if (pixels.size() != kPicturePixels) {
    const auto count = [](std::size_t n) { return std::to_string(n) + " pixels"; };
    return fail(path + " holds " + (bytes->size() == limit ? "more than " + count(kPicturePixels) : count(pixels.size())) +
                ", not the " + count(kPicturePixels) + " of a picture");
  }
  return pixels;
}

Result<PathPicture> read_picture_path(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string file = p.filename().string();
  // The rule of Save: Save writes the current name back, so it must be one Save takes.
  const std::optional<std::string> name = name_for_file(file);
  if (!name || name->size() > kNameCapacity || !is_picture_name(*name)) {
    return fail(path + ": \"" + file + "\" is not a name Save takes (at most " + std::to_string(kNameCapacity) +
                " characters" + (name ? "" : " of Latin-1") + ", not \".\" or \"..\")");
  }
  Result<std::vector<std::uint8_t>> pixels = read_whole_picture(path);
  if (!pixels) return fail(pixels.message());
  return PathPicture{p.parent_path().string(), *name, std::move(*pixels)};
}

}  // namespace paint16
