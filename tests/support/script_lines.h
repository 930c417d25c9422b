// Replay script lines, for the tests and the benchmarks alike.
#pragma once

#include <string>

namespace paint16::test {

// "mouse X Y BUTTONS": one read.
std::string mouse_line(int x, int y, int buttons);
// A press and a release at (x, y).
std::string press_release(int x, int y);
// "key ...": the codes of the bytes of `text`, in order.
std::string key_codes(const std::string& text);

}  // namespace paint16::test
