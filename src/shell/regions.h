// Where the palettes, buttons, indicators and menu entries lie. The layout
// draws them here and the hit-tester tests presses against the same places.
#pragma once

#include <array>

#include "shell/layout.h"

namespace paint16 {

// Tool palette: two columns of six cells, 30 pixels square, neighbours
// sharing their common edge; the transform buttons hang below it.
inline constexpr int kToolLeft = 10;
inline constexpr int kToolMid = 40;
inline constexpr int kToolRight = 70;
inline constexpr int kToolTop = 40;
inline constexpr int kToolPitch = 30;
inline constexpr int kToolRows = 6;
inline constexpr int kToolBottom = kToolTop + kToolRows * kToolPitch;  // 220
// The transform buttons Tran, Rot and Scal, 40 pixels high each.
inline constexpr int kTransformTop = 250;
inline constexpr int kTransformPitch = 40;
inline constexpr int kTransformBottom = 370;
// The window line clipping button under Scal.
inline constexpr Rect kClipButton{10, 371, 70, 400};

// A press inside this gate is tested against the cells below.
inline constexpr Rect kToolGate{10, 40, 100, 400};

struct ToolCell {
  Rect hit;
  int code;  // option code the cell selects
};

// In hit-test order: on a shared edge the cell listed first wins.
inline constexpr std::array<ToolCell, 16> kToolCells{{
    {{10, 40, 40, 70}, 1},      // pencil
    {{40, 40, 70, 70}, 2},      // line
    {{10, 70, 40, 100}, 3},     // circle
    {{40, 70, 70, 100}, 4},     // ellipse
    {{10, 100, 40, 130}, 5},    // rectangle
    {{40, 100, 70, 130}, 6},    // flood fill
    {{10, 130, 40, 160}, 7},    // cardioid
    {{40, 130, 70, 160}, 8},    // spiral
    {{10, 160, 40, 190}, 9},    // clip inside
    {{40, 160, 70, 190}, 10},   // clip outside
    {{10, 190, 40, 220}, 11},   // text
    {{40, 190, 70, 220}, 12},   // eraser
    {{10, 250, 70, 290}, 26},   // translate
    {{10, 290, 70, 330}, 27},   // rotate
    {{10, 330, 70, 370}, 28},   // scale
    {kClipButton, 29},          // window line clipping
}};

// Colour and pattern swatches: 26 pixels wide (both edges included) at a
// pitch of 30, in two rows that do not touch.
inline constexpr int kSwatchPitch = 30;
inline constexpr int kSwatchWidth = 25;  // right edge minus left edge
inline constexpr int kUpperRowTop = 410;
inline constexpr int kUpperRowBottom = 430;
inline constexpr int kLowerRowTop = 440;
inline constexpr int kLowerRowBottom = 460;

inline constexpr int kColourSwatchLeft = 115;
inline constexpr int kColourSwatchesPerRow = 8;
inline constexpr Rect kColourUpperGate{115, 410, 350, 430};
inline constexpr Rect kColourLowerGate{115, 440, 350, 460};

inline constexpr int kPatternSwatchLeft = 380;
inline constexpr int kPatternSwatchesPerRow = 6;
inline constexpr Rect kPatternUpperGate{380, 410, 555, 430};
inline constexpr Rect kPatternLowerGate{380, 440, 555, 460};

// The indicators: the box showing the current colour and the interior of
// the pattern preview.
inline constexpr Rect kColourBox{31, 421, 79, 449};
inline constexpr Rect kPatternPreview{588, 418, 609, 451};

// Menu bar.
inline constexpr Rect kExitEntry{550, 20, 620, 40};
inline constexpr Rect kMenuGate{70, 20, 600, 40};

struct MenuEntry {
  Rect hit;
  int code;            // option code the entry selects
  bool saves_prevopt;  // whether the old option code is kept in prevopt
};

// In hit-test order: on a shared edge the left-hand entry wins.
inline constexpr std::array<MenuEntry, 5> kMenuEntries{{
    {{70, 20, 130, 40}, 25, true},    // New
    {{130, 20, 190, 40}, 23, true},   // Load
    {{190, 20, 250, 40}, 24, true},   // Save
    {{250, 20, 330, 40}, 22, true},   // Save As
    {{330, 20, 390, 40}, 30, false},  // Clear
}};

}  // namespace paint16
