#include "shell/options.h"

#include <array>

#include "base/layout.h"
#include "base/session.h"
#include "menu/menu_commands.h"
#include "menu/save_load.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "region/clip.h"
#include "region/erase.h"
#include "region/flood.h"
#include "region/lineclip.h"
#include "tools/cardioid.h"
#include "tools/circle.h"
#include "tools/ellipse.h"
#include "tools/line.h"
#include "tools/pencil.h"
#include "tools/rect.h"
#include "tools/spiral.h"
#include "tools/text.h"
#include "transform/rotate.h"
#include "transform/scale.h"
#include "transform/translate.h"

namespace paint16 {
namespace {

// A tool routine called with the press and the current colour.
template <void (*tool)(int, int, int)>
void with_colour(int x, int y) {
  tool(x, y, session.color);
}

// A menu command, which takes nothing.
template <void (*command)()>
void without_press(int, int) {
  command();
}

// The throw passes through dispatch and the event loop to run_program, which returns the 1 as exit
// status; graphics must be closed before it.
void exit_program(int, int) {
  closegraph();
  throw SessionEnd{1};
}

// The size must match the rows: a missing row would leave an entry with a null run.
constexpr std::array<Option, 22> kOptions{{
    {kExit, Place::kExitButton, kExitEntry, exit_program, Steps::kNone},
    {kPencil, Place::kToolPalette, tool_cell(0, 0), with_colour<drawpoint>},
    {kLine, Place::kToolPalette, tool_cell(1, 0), with_colour<drawline>},
    {kCircle, Place::kToolPalette, tool_cell(0, 1), with_colour<drawcircle>},
    {kEllipse, Place::kToolPalette, tool_cell(1, 1), with_colour<drawellipse>},
    {kRectangle, Place::kToolPalette, tool_cell(0, 2), with_colour<drawrect>},
    {kFloodFill, Place::kToolPalette, tool_cell(1, 2), with_colour<fldfill>},
    {kCardioid, Place::kToolPalette, tool_cell(0, 3), with_colour<drawcardiod>},
    {kSpiral, Place::kToolPalette, tool_cell(1, 3), with_colour<drawspiral>},
    {kClipInside, Place::kToolPalette, tool_cell(0, 4), with_colour<inclip>},
    {kClipOutside, Place::kToolPalette, tool_cell(1, 4), with_colour<outclip>},
    {kText, Place::kToolPalette, tool_cell(0, 5), with_colour<wrtstr>},
    {kEraser, Place::kToolPalette, tool_cell(1, 5), erase, Steps::kStroke},
    {kTranslate, Place::kToolPalette, transform_button(0), with_colour<translate>},
    {kRotate, Place::kToolPalette, transform_button(1), with_colour<rotate>},
    {kScale, Place::kToolPalette, transform_button(2), with_colour<scal>},
    {kLineClip, Place::kToolPalette, kClipButton, with_colour<lineclip>},
    // New makes the pencil current itself.
    {kNew, Place::kMenuKeepsOption, kNewEntry, without_press<newfile>},
    {kLoad, Place::kMenuKeepsOption, kLoadEntry, without_press<load>, Steps::kEachRun, After::kBackToPrevopt},
    // Save leaves the picture as it is; a name it gives the picture is no step.
    {kSave, Place::kMenuKeepsOption, kSaveEntry, without_press<save>, Steps::kNone, After::kBackToPrevopt},
    {kSaveAs, Place::kMenuKeepsOption, kSaveAsEntry, without_press<saveas>, Steps::kNone, After::kBackToPrevopt},
    {kClear, Place::kMenu, kClearEntry, without_press<clear>},
}};

}  // namespace

std::span<const Option> options() { return kOptions; }

// An unknown code counts as kNone, matching dispatch, which runs nothing for it.
Steps steps_of(int code) {
  for (const Option& o : kOptions) {
    if (o.code == code) return o.steps;
  }
  return Steps::kNone;
}

void dispatch(int code, int x, int y) {
  for (const Option& o : kOptions) {
    if (o.code == code) {
      o.run(x, y);
      if (o.after == After::kBackToPrevopt) session.option = session.prevopt;
      return;
    }
  }
}

}  // namespace paint16
