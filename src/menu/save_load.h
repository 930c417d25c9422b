// Save and Load from the menu bar: the prompts for a name, the messages,
// and what the canvas and the name field show afterwards. The files
// themselves are io/picture_file.h's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace paint16 {

// What Load shows once it has read a picture: `pixels` in the canvas
// interior, and `name` current and in the name field.
void show_picture(std::string_view name, std::span<const std::uint8_t> pixels);

// Name entry in a prompt box that is already drawn: echoed in black from
// the current position, ended by Enter or line feed; at most 7 keys kept.
// The name is the keys up to the first code 0.
std::string enter_name();

// Save: asks for a name first when the picture has none ("noname"), then
// writes the canvas interior under `filename`.
void save();
// Save, telling whether a picture file was written.
bool save_picture();
// Load: asks for a name and, when that file can be read, draws it into the
// canvas interior and makes the name current; otherwise "File Not Found ".
void load();

}  // namespace paint16
