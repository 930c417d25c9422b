// What one session holds, in one place: the shell's state under the names
// the program gives it. reset_session (shell/main_loop.h) starts it afresh.
#pragma once

#include "base/state.h"

namespace paint16 {

struct Session {
  // The shell's state: what the user has chosen and the picture's name.
  int option = 0;            // current option code
  int prevopt = 0;           // option code current when a file command was chosen
  int color = 0;             // current drawing colour 0..15
  bool pattern = false;      // true once a fill pattern has been chosen, until New or Clear
  int style = kNoFillStyle;  // the chosen fill style 0..11; kNoFillStyle before the first choice
  PictureName filename;      // current picture name
};

// The one session of the program.
extern Session session;

}  // namespace paint16
