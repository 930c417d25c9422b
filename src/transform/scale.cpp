#include "transform/scale.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "files/prompt_box.h"
#include "files/scratch_file.h"
#include "platform/graphics.h"
#include "shell/main_loop.h"
#include "tools/text.h"
#include "transform/selection.h"

namespace paint16 {
namespace {

constexpr char kScalePrompt[] = "Enter Sx & Sy values";
constexpr int kScalePromptX = 265;
// Each factor is typed into 4 bytes: 3 characters and the terminating zero.
constexpr std::size_t kFactorCapacity = 3;

// Whole numbers first..last, both included; empty when first > last.
struct Span {
  std::int64_t first;
  std::int64_t last;
};
constexpr Span kEmpty{0, -1};

float read_factor();
float to_float(double v);
std::optional<int> scaled(int v, float s, float t);
Span inner_span(int a, int b, float s, float t, int lo, int hi);
Span block_offsets(int origin, float factor, int lo, int hi);

}  // namespace

int scal(int x1, int y1, int color) {
  const Selection sel = select_region(x1, y1, color);
  const SavedRect under = open_prompt_box(kPromptBackgroundFile, kScalePrompt, kScalePromptX);
  const float sx = read_factor();
  outtext(" ");
  const float sy = read_factor();
  // The box goes before anything is scaled: it may cover part of the region.
  close_prompt_box(under);
  const Rect& r = sel.rect;
  whiten(r);

  const int xf = (r.x2 - r.x1) / 2 + r.x1;
  const int yf = (r.y2 - r.y1) / 2 + r.y1;
  const float tx = to_float(xf * (1.0 - sx));
  const float ty = to_float(yf * (1.0 - sy));

  // The scaled interior turns white; only its part inside the target is visited.
  const Span cols = inner_span(r.x1, r.x2, sx, tx, kTargetBounds.x1, kTargetBounds.x2);
  const Span rows = inner_span(r.y1, r.y2, sy, ty, kTargetBounds.y1, kTargetBounds.y2);
  for (std::int64_t i = cols.first; i <= cols.last; ++i)
    for (std::int64_t j = rows.first; j <= rows.last; ++j)
      putpixel(static_cast<int>(i), static_cast<int>(j), WHITE);

  // Each block is cut to the target before it is stepped through, so a huge
  // factor costs no more than the pixels it can reach; the pixels set, and
  // their order, are those of stepping k < sx and l < sy in full.
  place_region(sel, [&](int i, int j, int col) {
    if (col == WHITE) return;
    const std::optional<int> px = scaled(i, sx, tx);
    const std::optional<int> py = scaled(j, sy, ty);
    if (!px || !py) return;
    const Span ks = block_offsets(*px, sx, kTargetBounds.x1, kTargetBounds.x2);
    const Span ls = block_offsets(*py, sy, kTargetBounds.y1, kTargetBounds.y2);
    for (std::int64_t k = ks.first; k <= ks.last; ++k)
      for (std::int64_t l = ls.first; l <= ls.last; ++l)
        putpixel(static_cast<int>(*px + k), static_cast<int>(*py + l), col);
  });
  showcursor();
  return 1;
}

namespace {

// One factor typed in the entry field: echoed in the drawing colour, ended
// by a white-space key; text that is empty or no number gives 0.
float read_factor() {
  TextEntry how;
  how.terminates = is_white_space;
  how.capacity = kFactorCapacity;
  const std::string text = text_before_nul(text_entry(how).codes);
  return to_float(std::atof(text.c_str()));
}

// v rounded to a float; beyond the float range it becomes an infinity.
float to_float(double v) {
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}

// v * s + t, formed in double from the stored floats and truncated toward
// zero; nothing when the result does not fit an int (or is no number), as
// such a place lies off every target.
std::optional<int> scaled(int v, float s, float t) {
  const double w = std::trunc(static_cast<double>(v) * s + t);
  if (!(w >= INT_MIN && w <= INT_MAX)) return std::nullopt;
  return static_cast<int>(w);
}

// The coordinates strictly between the scaled ends a and b that lie in lo..hi.
// The ends are kept in double, so one far outside the int range still bounds
// the span on its side.
Span inner_span(int a, int b, float s, float t, int lo, int hi) {
  const double first = std::max(std::trunc(static_cast<double>(a) * s + t) + 1, static_cast<double>(lo));
  const double last = std::min(std::trunc(static_cast<double>(b) * s + t) - 1, static_cast<double>(hi));
  if (!(first <= last)) return kEmpty;
  return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

// The offsets k = 0, 1, ... with k < factor for which origin + k lies in lo..hi.
Span block_offsets(int origin, float factor, int lo, int hi) {
  if (!(factor > 0)) return kEmpty;
  const std::int64_t first = std::max<std::int64_t>(0, std::int64_t{lo} - origin);
  std::int64_t last = std::int64_t{hi} - origin;
  const double largest = std::ceil(static_cast<double>(factor)) - 1;  // the last k below factor
  if (largest < static_cast<double>(last)) last = static_cast<std::int64_t>(largest);
  return {first, last};
}

}  // namespace
}  // namespace paint16
