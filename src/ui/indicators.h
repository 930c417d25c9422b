// The indicators: the box showing the current colour, the preview of the
// chosen fill pattern and the picture's name in the menu bar; and the fill
// choice that the preview and the filled shapes share.
#pragma once

#include <string_view>

namespace paint16 {

// Selects, with setfillstyle, the fill style `style` holds, in colour c;
// while none is chosen, nothing.
void select_chosen_fill(int c);

// Paints the colour box in colour c.
void draw_colour_box(int c);

// Paints the pattern preview: the chosen fill in the current colour once a
// pattern is chosen, solid red while none is. Leaves that fill selected.
void draw_pattern_preview();

// Repaints the name field light grey down to row `bottom` (kNameFieldBottom
// or kNameFieldBottomAboveLine) and draws `name` in blue.
void draw_name_field(int bottom, std::string_view name);

}  // namespace paint16
