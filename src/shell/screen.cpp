#include "shell/screen.h"

#include <array>
#include <string_view>

#include "base/layout.h"
#include "base/state.h"
#include "platform/graphics.h"
#include "raster/cardioid_path.h"
#include "ui/indicators.h"

namespace paint16 {
namespace {

void draw_tool_cells(int left, int right);
void draw_left_icons();
void draw_tool_grid();
void draw_transform_buttons();
void draw_clip_button();
void draw_right_icons();
void draw_swatch(int x, int top, int bottom, int style, int colour);
void draw_colour_swatches();
void draw_colour_box_frame();
void draw_raised_frame(int left, int top, int right, int bottom);
void draw_pattern_swatches();
void draw_preview_frame();
void draw_menu_bar();

}  // namespace

void screen() {
  setfillstyle(SOLID_FILL, CYAN);
  bar(0, 0, kScreenWidth, kScreenHeight);

  // The left column is drawn with its icons first, so that the right
  // column's cells cut off whatever of them reaches x >= 40.
  draw_tool_cells(kToolLeft, kToolMid);
  draw_left_icons();
  draw_tool_cells(kToolMid, kToolRight);
  draw_tool_grid();
  draw_transform_buttons();
  draw_clip_button();
  draw_right_icons();

  draw_colour_swatches();
  draw_colour_box_frame();
  draw_raised_frame(105, 405, 360, 464);
  draw_raised_frame(370, 405, 565, 464);
  draw_pattern_swatches();
  draw_preview_frame();
  draw_pattern_preview();

  draw_menu_bar();

  setcolor(BLACK);
  rectangle(kCanvas.x1, kCanvas.y1, kCanvas.x2, kCanvas.y2);
  setfillstyle(SOLID_FILL, WHITE);
  bar(kCanvasInterior.x1, kCanvasInterior.y1, kCanvasInterior.x2, kCanvasInterior.y2);
}

void cardiod(int x, int y, int r, int colour) {
  setcolor(colour);
  for_each_cardioid_point(x, y, r, [colour](int px, int py) { putpixel(px, py, colour); });
}

void spiral(int x, int y, int r, int colour) {
  constexpr int kStep = 5;  // radius growth and centre shift per half turn
  setcolor(colour);
  int tr = 1;
  int ty = y;
  bool left_half = true;
  int sign = 1;
  while (tr <= r) {
    if (left_half) {
      arc(x, ty, 90, 270, tr);
    } else {
      arc(x, ty, 270, 90, tr);  // through 0 degrees
    }
    ty += kStep * sign;
    tr += kStep;
    left_half = !left_half;
    sign = -sign;
  }
}

namespace {

// Light grey backgrounds of one column of tool cells.
void draw_tool_cells(int left, int right) {
  setfillstyle(SOLID_FILL, LIGHTGRAY);
  for (int row = 0; row < kToolRows; ++row) {
    const int top = kToolTop + row * kToolPitch;
    bar(left, top, right, top + kToolPitch);
  }
}

void draw_left_icons() {
  setcolor(BLUE);
  for (int step = 0; step < 4; ++step) putpixel(15 + 5 * step, 45 + 5 * step, BLUE);
  circle(25, 85, 8);
  rectangle(15, 110, 35, 125);
  cardiod(25, 150, 8, BLUE);
  setcolor(BLUE);
  rectangle(15, 170, 35, 185);
  outtextxy(18, 175, "IC ");
  setcolor(BLUE);
  outtextxy(10, 205, " TXT ");
}

void draw_tool_grid() {
  setcolor(WHITE);
  line(kToolMid, kToolTop, kToolMid, kToolBottom);
  line(kToolRight, kToolTop, kToolRight, kToolBottom);
  line(kToolLeft, kToolTop, kToolLeft, kToolBottom);
  for (int row = 0; row <= kToolRows; ++row) {
    const int y = kToolTop + row * kToolPitch;
    line(kToolLeft, y, kToolRight, y);
  }
  setcolor(BLACK);
  line(kToolRight, kToolTop, kToolRight, kToolBottom);
  line(kToolLeft, kToolBottom, kToolRight, kToolBottom);
}

void draw_transform_buttons() {
  constexpr int kLabelX = 25;
  constexpr int kLabelDown = 15;  // label top below the button top
  constexpr std::array<std::string_view, 3> kLabels{"Tran", "Rot ", "Scal"};
  bar(kToolLeft, kTransformTop, kToolRight, kTransformBottom);  // the fill is still light grey
  for (std::size_t k = 0; k < kLabels.size(); ++k) {
    outtextxy(kLabelX, kTransformTop + static_cast<int>(k) * kTransformPitch + kLabelDown, kLabels[k]);
  }
  setcolor(WHITE);
  line(kToolLeft, kTransformTop, kToolLeft, kTransformBottom);
  for (int top = kTransformTop; top < kTransformBottom; top += kTransformPitch) {
    line(kToolLeft, top, kToolRight, top);
  }
  setcolor(BLACK);
  line(kToolRight, kTransformTop, kToolRight, kTransformBottom);
  line(kToolLeft, kTransformBottom, kToolRight, kTransformBottom);
}

// Scal's black bottom line is the top edge of this button.
void draw_clip_button() {
  const Rect& b = kClipButton;
  setfillstyle(SOLID_FILL, LIGHTGRAY);
  bar(b.x1, b.y1, b.x2, b.y2);
  setcolor(BLACK);
  outtextxy(25, 385, "Clip");
  setcolor(WHITE);
  line(b.x1, b.y1, b.x1, b.y2);
  setcolor(BLACK);
  line(b.x2, b.y1, b.x2, b.y2);
  line(b.x1, b.y2, b.x2, b.y2);
}

void draw_right_icons() {
  setcolor(BLUE);
  line(50, 45, 65, 65);
  ellipse(55, 80, 0, 360, 10, 5);
  rectangle(50, 115, 65, 125);  // the bucket and its handle
  line(58, 120, 58, 110);
  line(58, 110, 45, 110);
  line(45, 110, 45, 120);
  spiral(55, 145, 15, BLUE);
  rectangle(45, 170, 65, 185);
  outtextxy(50, 175, "EC");
  rectangle(55, 200, 65, 215);
}

// A swatch is outlined in the drawing colour (black) and flood-filled from
// inside, ten pixels right of its left edge.
void draw_swatch(int x, int top, int bottom, int style, int colour) {
  rectangle(x, top, x + kSwatchWidth, bottom);
  setfillstyle(style, colour);
  floodfill(x + 10, top + 10, BLACK);
}

void draw_colour_swatches() {
  setcolor(BLACK);
  for (int k = 0; k < kColourSwatchesPerRow; ++k)
    draw_swatch(kColourSwatchLeft + kSwatchPitch * k, kUpperRowTop, kUpperRowBottom, SOLID_FILL, k);
  for (int k = 0; k < kColourSwatchesPerRow; ++k)
    draw_swatch(kColourSwatchLeft + kSwatchPitch * k, kLowerRowTop, kLowerRowBottom, SOLID_FILL, WHITE - k);
}

void draw_colour_box_frame() {
  rectangle(20, 410, 90, 460);  // still black
  setcolor(RED);
  rectangle(kColourBox.x1 - 1, kColourBox.y1 - 1, kColourBox.x2 + 1, kColourBox.y2 + 1);
  draw_colour_box(BLACK);
}

// White at top and left, dark grey at right and bottom, corners included.
void draw_raised_frame(int left, int top, int right, int bottom) {
  setcolor(WHITE);
  line(left, top, right, top);
  line(left, top, left, bottom);
  setcolor(DARKGRAY);
  line(right, top, right, bottom);
  line(left, bottom, right, bottom);
}

void draw_pattern_swatches() {
  setcolor(BLACK);
  for (int k = 0; k < kPatternSwatchesPerRow; ++k)
    draw_swatch(kPatternSwatchLeft + kSwatchPitch * k, kUpperRowTop, kUpperRowBottom, k, RED);
  for (int k = 0; k < kPatternSwatchesPerRow; ++k)
    draw_swatch(kPatternSwatchLeft + kSwatchPitch * k, kLowerRowTop, kLowerRowBottom, kPatternSwatchesPerRow + k, RED);
}

// A sunken frame: black bars at top and left, white at right and bottom,
// joined diagonally at the two corners where they meet, round the preview.
void draw_preview_frame() {
  setfillstyle(SOLID_FILL, BLACK);
  bar(575, 405, 620, 407);
  bar(575, 405, 577, 462);
  setfillstyle(SOLID_FILL, WHITE);
  bar(620, 405, 622, 464);
  bar(575, 462, 622, 464);
  // Black triangles over the white bars: top right, then bottom left.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3 - row; ++col) putpixel(620 + col, 405 + row, BLACK);
  }
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3 - row; ++col) putpixel(575 + col, 462 + row, BLACK);
  }
  rectangle(kPatternPreview.x1 - 1, kPatternPreview.y1 - 1, kPatternPreview.x2 + 1,
            kPatternPreview.y2 + 1);  // still black
}

void draw_menu_bar() {
  struct Label {
    int x;
    std::string_view text;
  };
  constexpr int kLabelInset = 10;  // label start right of its entry's left edge
  constexpr int kExitSeparator = 560;  // Exit's label box starts right of its hit area
  constexpr std::array<Label, 7> kLabels{{{kNewEntry.x1 + kLabelInset, "New"},
                                          {kLoadEntry.x1 + kLabelInset, "Load"},
                                          {kSaveEntry.x1 + kLabelInset, "Save"},
                                          {kSaveAsEntry.x1 + kLabelInset, "Save As "},
                                          {kClearEntry.x1 + kLabelInset, "Clear"},
                                          {kExitSeparator + kLabelInset, "Exit"},
                                          {kNameTextX, kStartupName}}};
  constexpr std::array<int, 7> kSeparators{kNewEntry.x1,    kLoadEntry.x1,  kSaveEntry.x1, kSaveAsEntry.x1,
                                           kClearEntry.x1, kClearEntry.x2, kExitSeparator};
  constexpr int kBarTop = kNameFieldTop;
  constexpr int kBarBottom = kNewEntry.y2 - 1;

  setfillstyle(SOLID_FILL, BLUE);
  bar(0, 0, kScreenWidth, kBarBottom);
  setfillstyle(SOLID_FILL, LIGHTGRAY);
  bar(0, kBarTop, kScreenWidth, kBarBottom);
  setcolor(BLUE);
  for (const Label& label : kLabels) outtextxy(label.x, kNameTextY, label.text);
  for (int x : kSeparators) line(x, kBarTop, x, kBarBottom);
  line(0, kBarBottom, kScreenWidth - 1, kBarBottom);
}

}  // namespace
}  // namespace paint16
