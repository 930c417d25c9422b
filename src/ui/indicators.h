// The indicators: the box showing the current colour, the preview of the
// chosen fill pattern and the picture's name in the menu bar; and the fill
// choice that the preview and the filled shapes share.
#pragma once

#include <string_view>

namespace paint16 {

// The name of fill style s (0..11), as `style` holds it once chosen.
std::string_view fill_style_name(int s);

// Selects, with setfillstyle, the fill whose name `style` holds, in colour c;
// a name that is none of the twelve selects nothing.
void select_chosen_fill(int c);

// Paints the colour box in colour c.
void draw_colour_box(int c);

// Paints the pattern preview: the chosen fill in the current colour once a
// pattern is chosen, solid red while none is. Leaves that fill selected.
void draw_pattern_preview();

// Repaints the name field light grey down to row `bottom` (38 or 39) and
// draws `name` in blue.
void draw_name_field(int bottom, std::string_view name);

}  // namespace paint16
