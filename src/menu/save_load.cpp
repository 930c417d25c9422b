#include "menu/save_load.h"

#include <cstdio>

#include "base/layout.h"
#include "base/session.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/picture_store.h"
#include "io/picture_file.h"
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

}  // namespace

void show_picture(std::string_view name, std::span<const std::uint8_t> pixels) {
  draw_rect_pixels(kPictureRect, pixels);
  canvas_matches_picture_file();
  session.filename = name;
  draw_name_field(kNameFieldBottomAboveLine, session.filename.view());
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
  std::string name(session.filename.view());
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
        session.filename = name;
        draw_name_field(kNameFieldBottom, session.filename.view());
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
    session.filename = name;
    draw_name_field(kNameFieldBottomAboveLine, session.filename.view());
  } else {
    prompt_message(kNotFound);
    restore_rect(under);
  }
  showcursor();
}

}  // namespace paint16
