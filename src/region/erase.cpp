#include "region/erase.h"

#include <algorithm>

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"

namespace paint16 {
namespace {
constexpr int kEraserReach = 10;  // the far corner lies this far right and down
}

void erase(int x1, int y1) {
  mouse_hide();
  const int x2 = std::clamp(x1 + kEraserReach, kCanvas.x1, kCanvas.x2);
  const int y2 = std::clamp(y1 + kEraserReach, kCanvas.y1, kCanvas.y2);
  for (int i = x1; i <= x2; ++i) {
    for (int j = y1; j <= y2; ++j) putpixel(i, j, WHITE);
  }
  showcursor();
}

}  // namespace paint16
