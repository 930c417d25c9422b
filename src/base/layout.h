// Where everything lies on the screen: the canvas and its bounds, the
// palettes, buttons, indicators and menu entries. The layout draws them here
// and the hit-tester tests presses against the same places.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/geometry.h"

namespace paint16 {

// The screen: 640 by 480 pixels of one palette index each.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
using Framebuffer = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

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

// A press inside this gate is tested against the tool cells and buttons.
inline constexpr Rect kToolGate{10, 40, 100, 400};

// The tool cell in column `col` (0 left, 1 right) and row `row` (0..5);
// neighbours share their common edge.
constexpr Rect tool_cell(int col, int row) {
  const int left = col == 0 ? kToolLeft : kToolMid;
  const int top = kToolTop + row * kToolPitch;
  return {left, top, left + kToolPitch, top + kToolPitch};
}
// Transform button k: 0 Tran, 1 Rot, 2 Scal.
constexpr Rect transform_button(int k) {
  const int top = kTransformTop + k * kTransformPitch;
  return {kToolLeft, top, kToolRight, top + kTransformPitch};
}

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

// The menu entries; on a shared edge the left-hand one wins.
inline constexpr Rect kNewEntry{70, 20, 130, 40};
inline constexpr Rect kLoadEntry{130, 20, 190, 40};
inline constexpr Rect kSaveEntry{190, 20, 250, 40};
inline constexpr Rect kSaveAsEntry{250, 20, 330, 40};
inline constexpr Rect kClearEntry{330, 20, 390, 40};

// What a picture file holds: the canvas interior, corners included.
inline constexpr Rect kPictureRect = kCanvasInterior;
inline constexpr int kPictureWidth = kPictureRect.width();    // 549
inline constexpr int kPictureHeight = kPictureRect.height();  // 359
inline constexpr std::size_t kPicturePixels = std::size_t{kPictureWidth} * kPictureHeight;  // 197,091

// The stretch of the menu bar that shows the picture name, and the name in it.
inline constexpr int kNameFieldLeft = 392;
inline constexpr int kNameFieldTop = 20;
inline constexpr int kNameFieldRight = 550;
inline constexpr int kNameTextX = 420;
inline constexpr int kNameTextY = 25;
// New and Save repaint the field down to the menu bar's bottom line, the row
// above the canvas; Load stops above that line.
inline constexpr int kNameFieldBottom = kCanvas.y1 - 1;  // 39
inline constexpr int kNameFieldBottomAboveLine = kNameFieldBottom - 1;  // 38
// The menu bar's separator before Exit's label, inside Exit's hit area.
inline constexpr int kExitSeparator = 560;

// A filled disc must keep clear of these four lines, a filled ellipse of the second four.
inline constexpr Rect kCircleFillBox{101, 41, 619, 399};
inline constexpr Rect kEllipseFillBox{104, 44, 616, 396};

// The icons in the tool cells, in blue; a Rect of a line icon holds its two
// end points. Left column, top to bottom:
inline constexpr int kPencilIconX = 15;  // four dots down a diagonal, 5 pixels apart
inline constexpr int kPencilIconY = 45;
inline constexpr int kPencilIconDots = 4;
inline constexpr int kPencilIconPitch = 5;
inline constexpr int kCircleIconX = 25;
inline constexpr int kCircleIconY = 85;
inline constexpr int kCircleIconRadius = 8;
inline constexpr Rect kRectangleIcon{15, 110, 35, 125};
inline constexpr int kCardioidIconX = 25;
inline constexpr int kCardioidIconY = 150;
inline constexpr int kCardioidIconRadius = 8;
inline constexpr Rect kClipInsideIcon{15, 170, 35, 185};
inline constexpr int kClipInsideLabelX = 18;  // "IC " inside the box
inline constexpr int kClipInsideLabelY = 175;
inline constexpr int kTextIconX = 10;  // " TXT "
inline constexpr int kTextIconY = 205;
// Right column, top to bottom:
inline constexpr Rect kLineIcon{50, 45, 65, 65};
inline constexpr int kEllipseIconX = 55;
inline constexpr int kEllipseIconY = 80;
inline constexpr int kEllipseIconXRadius = 10;
inline constexpr int kEllipseIconYRadius = 5;
inline constexpr Rect kBucketIcon{50, 115, 65, 125};
// The bucket's handle: three lines through these four corners.
inline constexpr std::array<int, 8> kBucketHandle{58, 120, 58, 110, 45, 110, 45, 120};
inline constexpr int kSpiralIconX = 55;
inline constexpr int kSpiralIconY = 145;
inline constexpr int kSpiralIconRadius = 15;
inline constexpr Rect kClipOutsideIcon{45, 170, 65, 185};
inline constexpr int kClipOutsideLabelX = 50;  // "EC" inside the box
inline constexpr int kClipOutsideLabelY = 175;
inline constexpr Rect kEraserIcon{55, 200, 65, 215};

// Where the transform buttons' labels start: the column, and the rows below
// each button's top. Where the Clip button's label starts.
inline constexpr int kTransformLabelX = 25;
inline constexpr int kTransformLabelDown = 15;
inline constexpr int kClipLabelX = 25;
inline constexpr int kClipLabelY = 385;

// Frames round the palettes and indicators.
inline constexpr Rect kColourBoxOuterFrame{20, 410, 90, 460};
inline constexpr Rect kColourPaletteFrame{105, 405, 360, 464};
inline constexpr Rect kPatternPaletteFrame{370, 405, 565, 464};
// The sunken frame round the pattern preview: bars 3 pixels thick, black at
// top and left, white at right and bottom.
inline constexpr Rect kPreviewFrame{575, 405, 622, 464};
inline constexpr int kPreviewFrameThickness = 3;

}  // namespace paint16
