// The options: for each option code, where a press chooses it and the
// routine it runs. Hit-testing and dispatch both go by this one table.
#pragma once

#include <span>

#include "base/geometry.h"
#include "base/option_code.h"

namespace paint16 {

// Where an option is chosen.
enum class Place {
  kToolPalette,      // a cell or button left of the canvas: chosen, then run by presses on the canvas
  kMenuKeepsOption,  // the menu bar: run at once, the earlier option kept in prevopt
  kMenu,             // the menu bar: run at once, prevopt left as it is
  kExitButton,       // Exit, tested before anything but the canvas
};

// How the runs of an option count in the undo history.
enum class Steps {
  kEachRun,  // each run that changes the picture is one step
  kStroke,   // the runs while the button stays held are one step, as the eraser's stroke
  kNone,     // it never changes the picture: no step
};

// What the current option is once the routine has run.
enum class After {
  kAsLeft,          // as the routine left it
  kBackToPrevopt,   // the option it replaced, kept in prevopt
};

struct Option {
  OptionCode code;
  Place place;
  Rect hit;
  // Tools get the press and the current colour, the eraser only the press,
  // menu commands nothing; the wrappers in options.cpp say which.
  void (*run)(int x, int y);
  Steps steps = Steps::kEachRun;
  After after = After::kAsLeft;
};

// Every option in hit-test order: on a shared edge the one listed first wins.
std::span<const Option> options();

// Calls the routine of option code `code` for a press at (x, y), then puts
// back the option its row says. Codes without a routine do nothing.
void dispatch(int code, int x, int y);

// How the runs of option code `code` count in the undo history.
Steps steps_of(int code);

}  // namespace paint16
