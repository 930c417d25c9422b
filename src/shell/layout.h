// Fixed places of the screen that more than one module tests against.
#pragma once

namespace paint16 {

// An inclusive rectangle: both corners belong to it.
struct Rect {
  int x1, y1, x2, y2;
};

// The canvas bounds, black frame included.
inline constexpr Rect kCanvas{70, 40, 620, 400};
// The white interior inside the frame.
inline constexpr Rect kCanvasInterior{71, 41, 619, 399};
// Where cardioid pixels, transformed pixels and the clip window may lie.
inline constexpr Rect kTargetBounds{100, 40, 620, 400};
// Where the text tool may place a character.
inline constexpr Rect kTextBounds{110, 50, 610, 390};

// The prompt box of Save, Load and Scale, and its entry field.
inline constexpr Rect kPromptBox{250, 220, 430, 300};
inline constexpr Rect kPromptField{275, 250, 400, 280};

}  // namespace paint16
