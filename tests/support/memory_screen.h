// In-process test fixture: a fresh screen, fresh shell state and a device
// that plays the given script (mouse reads and key codes).
#pragma once

#include <string_view>

namespace paint16::test {

// initgraph, an empty pixel trail, the mouse counter back to hidden, the
// shell's state zeroed, and a replay device over `script`. Reading past the
// script's end ends the session (SessionEnd is thrown).
void start_memory_screen(std::string_view script = "");

}  // namespace paint16::test
