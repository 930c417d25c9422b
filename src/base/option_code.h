// The option codes: which tool or command the current option selects.
#pragma once

namespace paint16 {

enum OptionCode : int {
  kExit = 0,
  kPencil = 1,
  kLine = 2,
  kCircle = 3,
  kEllipse = 4,
  kRectangle = 5,
  kFloodFill = 6,
  kCardioid = 7,
  kSpiral = 8,
  kClipInside = 9,
  kClipOutside = 10,
  kText = 11,
  kEraser = 12,
  kSaveAs = 22,
  kLoad = 23,
  kSave = 24,
  kNew = 25,
  kTranslate = 26,
  kRotate = 27,
  kScale = 28,
  kLineClip = 29,
  kClear = 30,
};

}  // namespace paint16
