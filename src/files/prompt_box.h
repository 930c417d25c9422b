// The prompt box drawn over the canvas by Save, Load and Scale: a solid
// yellow box with its prompt in black and a solid green entry field where
// the typed text is echoed. The pixels under it go to a scratch file first
// and come back from it when the box is taken away.
#pragma once

#include <string_view>

#include "files/scratch_file.h"

namespace paint16 {

// Top of the prompt text; its x is the caller's.
inline constexpr int kPromptTextY = 225;
// Where the echo of typed keys starts.
inline constexpr int kPromptEchoX = 278;
inline constexpr int kPromptEchoY = 260;
// Where a message goes: inside the box, below the entry field.
inline constexpr int kPromptMessageX = 275;
inline constexpr int kPromptMessageY = 290;

// Draws the box, `prompt` in black at (prompt_x, 225) and the entry field,
// and leaves the drawing colour black and the current position at (278,260).
void draw_prompt_box(std::string_view prompt, int prompt_x);

// Saves the pixels under the box to the scratch file `scratch`, then draws
// the box as draw_prompt_box does. Give the result to close_prompt_box.
SavedRect open_prompt_box(const char* scratch, std::string_view prompt, int prompt_x);

// Takes the box away: its pixels come back from the scratch file, or from
// the copy in memory when the file cannot be read back.
void close_prompt_box(const SavedRect& under);

// Shows `message` in black at (275,290) and waits for one key, any key.
void prompt_message(std::string_view message);

}  // namespace paint16
