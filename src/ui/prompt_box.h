// The prompt box drawn over the canvas by Save, Load and Scale: a solid
// yellow box with its prompt in black and a solid green entry field where
// the typed text is echoed. Its callers keep the pixels under it and put
// them back when the box is taken away.
#pragma once

#include <string_view>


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

// Shows `message` in black at (275,290) and waits for one key, any key.
void prompt_message(std::string_view message);

}  // namespace paint16
