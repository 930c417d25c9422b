// Dispatch on the option code: which routine a press on the canvas, a menu
// entry or Exit runs.
#pragma once

namespace paint16 {

// Calls the routine of option code `code` for a press at (x, y). Codes
// without a routine do nothing.
void dispatch(int code, int x, int y);

}  // namespace paint16
