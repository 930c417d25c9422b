// Start-up, the event loop and dispatch on the option code.
#pragma once

namespace paint16 {

struct PathPicture;

// Start-up and the event loop on the current device; with `opened`, that
// picture is shown and current from the start. Returns the exit status when
// the session ends (1 for Exit, 0 when a replay runs out): the one place
// where SessionEnd is caught.
int run_program(const PathPicture* opened = nullptr);

// Starts a session afresh, as when the program is loaded: the shell's state
// unchosen, no history, the pointer hidden once, and no trail (a session
// that ended in the middle of a drag left its preview on it). The program
// calls it at start-up, and so do the tests.
void reset_session();

}  // namespace paint16
