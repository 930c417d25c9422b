// Start-up, the event loop and dispatch on the option code.
#pragma once

namespace paint16 {

// Start-up and the event loop on the current device. Returns the exit
// status when the session ends (1 for Exit, 0 when a replay runs out).
int run_program();
}  // namespace paint16
