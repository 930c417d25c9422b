// The mouse driver: show, hide and read, with the driver's hide counter.
#pragma once

#include "platform/device.h"

namespace paint16 {

// Function 1: one step towards visible; visible while the counter is 0.
void mouse_show();
// Function 2: hides the pointer; each hide needs one show to undo it.
void mouse_hide();
// Function 3: button mask, x and y at this moment.
MouseSample mouse_read();
// Reads until the left button alone is down; that read.
MouseSample mouse_wait_left();
// The main loop's read while it waits for a press: a mouse read with
// *request kNone, or an undo or redo asked for instead.
MouseSample mouse_read_waiting(Request* request);
// True when the last read found a button down.
bool mouse_button_down();
// The pointer starts hidden (counter -1), as the driver leaves it.
void mouse_reset();
bool mouse_visible();

// Mouse function 1, once, as the tools end; always 1.
int showcursor();

}  // namespace paint16
