#include "menu/picture_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "base/layout.h"
#include "base/state.h"
#include "platform/file_name.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/picture_store.h"
#include "io/file_io.h"
#include "io/pixel_stream.h"
#include "io/scratch_file.h"
#include "ui/indicators.h"
#include "ui/prompt_box.h"
#include "ui/text_entry.h"

namespace paint16 {

namespace {

constexpr char kNamePrompt[] = "Enter File Name";
constexpr int kNamePromptX = 275;
constexpr char kNotFound[] = "File Not Found ";
constexpr char kBadName[] = "Bad File Name";
constexpr char kCannotSave[] = "Cannot Save File";

// The written file would be lost or unusable; say so over the canvas and
// wait, then leave the screen as it was.
void report_save_failure(const std::string& name, const std::string& error) {
  std::fprintf(stderr, "paint16: %s\n", error.c_str());
  SavedRect under = save_rect(kWorkFile, kPromptBox);
  draw_prompt_box(kCannotSave, kNamePromptX);
  outtext(name);
  read_key();
  restore_rect(under);
}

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

void show_picture(std::string_view name, std::span<const std::uint8_t> pixels) {
  draw_rect_pixels(kPictureRect, pixels);
  canvas_matches_picture_file();
  filename = name;
  draw_name_field(kNameFieldBottomAboveLine, filename.view());
}

std::string enter_name() {
  TextEntry how;
  how.terminates = is_line_end;
  how.capacity = kNameCapacity;
  return text_before_nul(text_entry(how).codes);
}

void save() { save_picture(); }

bool save_picture() {
  mouse_hide();
  std::string name(filename.view());
  bool asked = name == kNoName;
  bool saved = false;
  if (asked) {
    SavedRect under = save_rect(kWorkFile, kPromptBox);
    draw_prompt_box(kNamePrompt, kNamePromptX);
    name = enter_name();
    if (!is_picture_name(name)) {
      prompt_message(kBadName);
      name.clear();
    }
    restore_rect(under);
  }
  // The box is gone before the canvas is written, so the file never holds it.
  if (!name.empty()) {
    const Status written = write_picture_file(name);
    saved = written.ok();
    if (!saved) {
      report_save_failure(name, written.message());
    } else {
      canvas_matches_picture_file();
      if (asked) {
        // Save paints the menu bar's bottom line grey under the name; Load stops above it.
        filename = name;
        draw_name_field(kNameFieldBottom, filename.view());
      }
    }
  }
  showcursor();
  return saved;
}

void load() {
  mouse_hide();
  SavedRect under = save_rect(kWorkFile, kPromptBox);
  draw_prompt_box(kNamePrompt, kNamePromptX);
  std::string name = enter_name();
  if (const Result<std::vector<std::uint8_t>> bytes = read_picture_file(name)) {
    // Pixels past the end of a short file, and bytes above 15, come out white.
    draw_rect_from_stream(kPictureRect, *bytes);
    canvas_matches_picture_file();
    filename = name;
    draw_name_field(kNameFieldBottomAboveLine, filename.view());
  } else {
    prompt_message(kNotFound);
    restore_rect(under);
  }
  showcursor();
}

}  // namespace paint16
