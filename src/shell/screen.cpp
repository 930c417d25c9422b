/*
 * Paints the whole start-up interface in one pass, straight onto the screen. screen() runs the
 * helpers in a fixed order, and later shapes paint over earlier ones. The drawing colour and fill
 * style are global and persist between calls, and several helpers rely on what the one before
 * left: the transform buttons use the tool cells' light grey fill and the grid's black lines, and
 * the preview frame's outline uses the pattern swatches' black. Moving or dropping a step can
 * therefore recolour a later one. cardiod and spiral draw two of the icons within this pass and
 * are also callable from outside.
 */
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

// Declared ahead because screen() calls them before their bodies, which stand in the second
// unnamed namespace further down; both blocks are the same namespace within this source file.
void draw_tool_cells(int left, int right);
void draw_left_icons();
void draw_tool_grid();
void draw_transform_buttons();
void draw_clip_button();
void draw_right_icons();
void draw_swatch(int x, int top, int bottom, int style, int colour);
void draw_colour_swatches();
void draw_colour_box_frame();
void draw_raised_frame(const Rect& r);
void draw_pattern_swatches();
void draw_preview_frame();
void draw_menu_bar();

void draw_rectangle(const Rect& r) { rectangle(r.x1, r.y1, r.x2, r.y2); }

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
  draw_raised_frame(kColourPaletteFrame);
  draw_raised_frame(kPatternPaletteFrame);
  draw_pattern_swatches();
  draw_preview_frame();
  draw_pattern_preview();

  draw_menu_bar();

  // The menu bar leaves blue as the drawing colour, so black is set again here. These last calls
  // also establish the colour and fill that the header promises on return.
  setcolor(BLACK);
  rectangle(kCanvas.x1, kCanvas.y1, kCanvas.x2, kCanvas.y2);
  setfillstyle(SOLID_FILL, WHITE);
  bar(kCanvasInterior.x1, kCanvasInterior.y1, kCanvasInterior.x2, kCanvasInterior.y2);
}

void cardiod(int x, int y, int r, int colour) {
  // The points take their colour from putpixel's argument; this call leaves `colour` current for
  // whatever is drawn next.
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
  // The radius is tested before each half turn, so r = 12 draws radii 1, 6 and 11, and an r below
  // 1 draws nothing.
  while (tr <= r) {
    if (left_half) {
      arc(x, ty, 90, 270, tr);
    } else {
      arc(x, ty, 270, 90, tr);  // through 0 degrees
    }
    // Centre shift and radius growth must stay equal for the halves to join. Radius 1 about y
    // spans y - 1 to y + 1; radius 6 about y + 5 spans y - 1 to y + 11, meeting it at the top;
    // radius 11 about y again ends at y + 11, meeting that one at the bottom.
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
    // bar includes its end coordinates, so each cell also covers the first row of the next;
    // draw_tool_grid later draws its horizontal line there.
    bar(left, top, right, top + kToolPitch);
  }
}

void draw_left_icons() {
  setcolor(BLUE);
  for (int step = 0; step < kPencilIconDots; ++step)
    putpixel(kPencilIconX + kPencilIconPitch * step, kPencilIconY + kPencilIconPitch * step, BLUE);
  circle(kCircleIconX, kCircleIconY, kCircleIconRadius);
  draw_rectangle(kRectangleIcon);
  cardiod(kCardioidIconX, kCardioidIconY, kCardioidIconRadius, BLUE);
  setcolor(BLUE);
  draw_rectangle(kClipInsideIcon);
  outtextxy(kClipInsideLabelX, kClipInsideLabelY, "IC ");
  setcolor(BLUE);
  outtextxy(kTextIconX, kTextIconY, " TXT ");
}

void draw_tool_grid() {
  setcolor(WHITE);
  line(kToolMid, kToolTop, kToolMid, kToolBottom);
  line(kToolRight, kToolTop, kToolRight, kToolBottom);
  line(kToolLeft, kToolTop, kToolLeft, kToolBottom);
  // One line more than there are rows, so that the last row of cells is closed below as well.
  for (int row = 0; row <= kToolRows; ++row) {
    const int y = kToolTop + row * kToolPitch;
    line(kToolLeft, y, kToolRight, y);
  }
  // The right edge, drawn white above, is redrawn in black: light at left and top, dark at right
  // and bottom makes the palette look raised.
  setcolor(BLACK);
  line(kToolRight, kToolTop, kToolRight, kToolBottom);
  line(kToolLeft, kToolBottom, kToolRight, kToolBottom);
}

void draw_transform_buttons() {
  constexpr std::array<std::string_view, 3> kLabels{"Tran", "Rot ", "Scal"};
  bar(kToolLeft, kTransformTop, kToolRight, kTransformBottom);  // the fill is still light grey
  for (std::size_t k = 0; k < kLabels.size(); ++k) {
    // No colour is set for the labels: they come out in the black that draw_tool_grid set last.
    outtextxy(kTransformLabelX, kTransformTop + static_cast<int>(k) * kTransformPitch + kTransformLabelDown,
              kLabels[k]);
  }
  setcolor(WHITE);
  line(kToolLeft, kTransformTop, kToolLeft, kTransformBottom);
  // The bottom edge is left out of this loop, as it gets a black line below. The black right edge
  // also comes later, covering the right ends of these white lines.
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
  outtextxy(kClipLabelX, kClipLabelY, "Clip");
  setcolor(WHITE);
  line(b.x1, b.y1, b.x1, b.y2);
  setcolor(BLACK);
  line(b.x2, b.y1, b.x2, b.y2);
  line(b.x1, b.y2, b.x2, b.y2);
}

void draw_right_icons() {
  setcolor(BLUE);
  line(kLineIcon.x1, kLineIcon.y1, kLineIcon.x2, kLineIcon.y2);
  ellipse(kEllipseIconX, kEllipseIconY, 0, 360, kEllipseIconXRadius, kEllipseIconYRadius);
  draw_rectangle(kBucketIcon);  // the bucket and its handle
  const auto& h = kBucketHandle;
  // The handle is a flat list x, y, x, y, ... in which each point is joined to the next: eight
  // numbers, or four points, give i = 0, 2, 4 and three lines. Adding 3 to i, rather than taking
  // it from the unsigned size, keeps a short list from wrapping round.
  for (std::size_t i = 0; i + 3 < h.size(); i += 2) line(h[i], h[i + 1], h[i + 2], h[i + 3]);
  spiral(kSpiralIconX, kSpiralIconY, kSpiralIconRadius, BLUE);
  draw_rectangle(kClipOutsideIcon);
  outtextxy(kClipOutsideLabelX, kClipOutsideLabelY, "EC");
  draw_rectangle(kEraserIcon);
}

// A swatch is outlined in the drawing colour (black) and flood-filled from
// inside, ten pixels right of its left edge.
void draw_swatch(int x, int top, int bottom, int style, int colour) {
  rectangle(x, top, x + kSwatchWidth, bottom);
  setfillstyle(style, colour);
  // The fill spreads until it meets black, so callers must set black before the outline is drawn;
  // with another colour it would run out past the swatch.
  floodfill(x + 10, top + 10, BLACK);
}

void draw_colour_swatches() {
  setcolor(BLACK);
  for (int k = 0; k < kColourSwatchesPerRow; ++k)
    draw_swatch(kColourSwatchLeft + kSwatchPitch * k, kUpperRowTop, kUpperRowBottom, SOLID_FILL, k);
  // The lower row counts down from white: 15, 14, 13 and so on, while the upper row counts up from
  // 0.
  for (int k = 0; k < kColourSwatchesPerRow; ++k)
    draw_swatch(kColourSwatchLeft + kSwatchPitch * k, kLowerRowTop, kLowerRowBottom, SOLID_FILL, WHITE - k);
}

void draw_colour_box_frame() {
  draw_rectangle(kColourBoxOuterFrame);  // still black
  setcolor(RED);
  rectangle(kColourBox.x1 - 1, kColourBox.y1 - 1, kColourBox.x2 + 1, kColourBox.y2 + 1);
  draw_colour_box(BLACK);
}

// White at top and left, dark grey at right and bottom, corners included.
void draw_raised_frame(const Rect& r) {
  setcolor(WHITE);
  line(r.x1, r.y1, r.x2, r.y1);
  line(r.x1, r.y1, r.x1, r.y2);
  // Drawn after the white, so the top right and bottom left corner pixels, which both pairs of
  // lines share, end up dark grey.
  setcolor(DARKGRAY);
  line(r.x2, r.y1, r.x2, r.y2);
  line(r.x1, r.y2, r.x2, r.y2);
}

void draw_pattern_swatches() {
  // draw_raised_frame left dark grey behind, which would not stop the flood fill in draw_swatch.
  setcolor(BLACK);
  // The index is itself the fill style: this row starts at style 0, and the lower row carries on
  // where it ends.
  for (int k = 0; k < kPatternSwatchesPerRow; ++k)
    draw_swatch(kPatternSwatchLeft + kSwatchPitch * k, kUpperRowTop, kUpperRowBottom, k, RED);
  for (int k = 0; k < kPatternSwatchesPerRow; ++k)
    draw_swatch(kPatternSwatchLeft + kSwatchPitch * k, kLowerRowTop, kLowerRowBottom, kPatternSwatchesPerRow + k, RED);
}

// A sunken frame: black bars at top and left, white at right and bottom,
// joined diagonally at the two corners where they meet, round the preview.
void draw_preview_frame() {
  const Rect& f = kPreviewFrame;
  constexpr int t = kPreviewFrameThickness;
  setfillstyle(SOLID_FILL, BLACK);
  bar(f.x1, f.y1, f.x2 - t + 1, f.y1 + t - 1);
  bar(f.x1, f.y1, f.x1 + t - 1, f.y2 - t + 1);
  setfillstyle(SOLID_FILL, WHITE);
  // The white bars run the full height and width and so cover both shared corners, which is why
  // black triangles have to be put back afterwards.
  bar(f.x2 - t + 1, f.y1, f.x2, f.y2);
  bar(f.x1, f.y2 - t + 1, f.x2, f.y2);
  // Black triangles over the white bars: top right, then bottom left.
  for (int row = 0; row < t; ++row) {
    // With t = 3 the rows are 3, 2 and 1 pixels long, so the slanted edge runs from the frame's
    // outer corner to its inner one.
    for (int col = 0; col < t - row; ++col) putpixel(f.x2 - t + 1 + col, f.y1 + row, BLACK);
  }
  for (int row = 0; row < t; ++row) {
    for (int col = 0; col < t - row; ++col) putpixel(f.x1 + col, f.y2 - t + 1 + row, BLACK);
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
  // Blue goes down first over the full height; the grey bar then covers it from kBarTop, leaving
  // blue only above that row.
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
