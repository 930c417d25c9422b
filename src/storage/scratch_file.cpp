#include "storage/scratch_file.h"

#include "storage/file_io.h"

namespace paint16 {

bool is_scratch_name(std::string_view name) {
  return name == kWorkFile || name == kRegionFile || name == kPromptBackgroundFile;
}

SavedRect save_rect(const char* name, const Rect& r) {
  SavedRect saved{name, r, encode_rect(r), false};
  std::string error;
  saved.written = replace_file(saved.file, saved.bytes, /*sync=*/false, &error);
  return saved;
}

std::vector<std::uint8_t> load_saved_pixels(const SavedRect& saved) {
  std::size_t count = rect_pixel_count(saved.rect);
  if (saved.written) {
    if (auto bytes = read_file_front(saved.file, count * kMaxBytesPerPixel, Links::refuse)) {
      std::vector<std::uint8_t> colours = decode_pixels(*bytes, count);
      if (colours.size() == count) return colours;
    }
  }
  return decode_pixels(saved.bytes, count);
}

void restore_rect(const SavedRect& saved) { draw_rect_pixels(saved.rect, load_saved_pixels(saved)); }

}  // namespace paint16
