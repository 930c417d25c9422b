// In-process test fixture: a fresh screen, fresh shell state and a device
// that plays the given script (mouse reads and key codes).
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace paint16::test {

// initgraph, an empty pixel trail, the mouse counter back to hidden, the
// shell's state zeroed, and a replay device over `script`. Reading past the
// script's end ends the session (SessionEnd is thrown).
void start_memory_screen(std::string_view script = "");

// The pixels the trail holds, oldest first: the order they were set in.
std::vector<std::pair<int, int>> trail_pixels();

}  // namespace paint16::test
