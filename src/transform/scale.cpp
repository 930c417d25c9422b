#include "transform/scale.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/layout.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "io/scratch_file.h"
#include "transform/selection.h"
#include "ui/prompt_box.h"
#include "ui/text_entry.h"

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
double decimal_value(std::string_view text);
float to_float(double v);
std::optional<int> scaled(int v, float s, float t);
Span inner_span(int a, int b, float s, float t, int lo, int hi);
Span block_offsets(int origin, float factor, int lo, int hi);

// The screen coordinates first..last (within the target, both included;
// empty when first > last) that one row's or one column's blocks cover.
struct Block {
  int first;
  int last;
};
std::vector<Block> blocks(int first, int last, float factor, float offset, int lo, int hi);

// The screen coordinates that the non-empty blocks cover, from the first
// to the last; empty (first > last) when every block is.
Block covered(const std::vector<Block>& bs);

}  // namespace

void scal(int x1, int y1, int colour) {
  const Selection sel = select_region(x1, y1, colour);
  const SavedRect under = save_rect(kPromptBackgroundFile, kPromptBox);
  draw_prompt_box(kScalePrompt, kScalePromptX);
  const float sx = read_factor();
  outtext(" ");
  const float sy = read_factor();
  // The box goes before anything is scaled: it may cover part of the region.
  restore_rect(under);
  const Rect& r = sel.rect;
  fill_solid(r, WHITE);

  const int xf = (r.x2 - r.x1) / 2 + r.x1;
  const int yf = (r.y2 - r.y1) / 2 + r.y1;
  const float tx = to_float(xf * (1.0 - sx));
  const float ty = to_float(yf * (1.0 - sy));

  // The scaled interior turns white; only its part inside the target is visited.
  const Span cols = inner_span(r.x1, r.x2, sx, tx, kTargetBounds.x1, kTargetBounds.x2);
  const Span rows = inner_span(r.y1, r.y2, sy, ty, kTargetBounds.y1, kTargetBounds.y2);
  if (cols.first <= cols.last && rows.first <= rows.last)
    fill_solid(Rect{static_cast<int>(cols.first), static_cast<int>(rows.first), static_cast<int>(cols.last),
                    static_cast<int>(rows.last)},
               WHITE);

  // The place of a block depends on its column alone along x and on its row
  // alone along y, so both are worked out once per column and once per row.
  // Each block is cut to the target, so a huge factor costs no more than
  // the pixels it can reach. The blocks go down in the order of the region
  // file, so where they overlap the last one read wins; within a block
  // every pixel has the same colour and the order does not matter.
  const std::vector<std::uint8_t> colours = region_colours(sel);
  const Rect& in = sel.region.rect;
  if (!colours.empty()) {
    const std::vector<Block> col_blocks = blocks(in.x1, in.x2, sx, tx, kTargetBounds.x1, kTargetBounds.x2);
    const std::vector<Block> row_blocks = blocks(in.y1, in.y2, sy, ty, kTargetBounds.y1, kTargetBounds.y2);
    const Block across = covered(col_blocks);
    const Block down = covered(row_blocks);
    if (across.first <= across.last && down.first <= down.last) {
      // The blocks are painted on a copy of the screen under them, then
      // written back in one go.
      const Rect to{across.first, down.first, across.last, down.last};
      const auto width = static_cast<std::size_t>(to.width());
      std::vector<std::uint8_t> area(to.area());
      read_block(to, area.data());
      const std::size_t height = row_blocks.size();
      for (std::size_t c = 0; c < col_blocks.size(); ++c) {
        const Block& bx = col_blocks[c];
        if (bx.first > bx.last) continue;
        for (std::size_t j = 0; j < height; ++j) {
          const std::uint8_t col = colours[c * height + j];
          const Block& by = row_blocks[j];
          if (col == WHITE || by.first > by.last) continue;
          std::uint8_t* from = area.data() + static_cast<std::size_t>(by.first - to.y1) * width +
                               static_cast<std::size_t>(bx.first - to.x1);
          const auto block_width = static_cast<std::size_t>(bx.last - bx.first + 1);
          for (int y = by.first; y <= by.last; ++y, from += width) std::memset(from, col, block_width);
        }
      }
      write_block(to, area.data());
    }
  }
  showcursor();
}

namespace {

// One factor typed in the entry field: echoed in the drawing colour, ended
// by a white-space key; text that is empty or no number gives 0.
float read_factor() {
  TextEntry how;
  how.terminates = is_white_space;
  how.capacity = kFactorCapacity;
  const std::string text = text_before_nul(text_entry(how).codes);
  return to_float(decimal_value(text));
}

// The decimal number at the front of `text`: an optional sign, digits with
// an optional point, an optional exponent; 0 when the text does not start
// with one. The library's atof also reads hexadecimal and the words for
// infinity and not-a-number, which a typed factor never means: "0x2" is 0.
double decimal_value(std::string_view text) {
  std::size_t start = 0;  // a plus sign is dropped, a minus sign read
  if (!text.empty() && text[0] == '+') start = 1;
  const auto digit = [&](std::size_t k) {
    return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) != 0;
  };
  std::size_t i = start;
  if (start == 0 && !text.empty() && text[0] == '-') ++i;
  bool any_digit = false;
  for (; digit(i); ++i) any_digit = true;
  if (i < text.size() && text[i] == '.') {
    for (++i; digit(i); ++i) any_digit = true;
  }
  if (!any_digit) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (digit(k)) {
      for (; digit(k); ++k) {
      }
      i = k;
    }
  }
  // strtod rounds a plain decimal correctly, gives an infinity with the
  // sign beyond the range and 0 for a tiny value, as atof has it; it only
  // sees the decimal prefix, never hexadecimal or the words.
  return std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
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

// The block of each coordinate v = first..last: origin T(v * factor + offset)
// plus the offsets k < factor that stay inside lo..hi; empty where the
// origin leaves the int range or the factor is 0 or below.
std::vector<Block> blocks(int first, int last, float factor, float offset, int lo, int hi) {
  std::vector<Block> out;
  out.reserve(static_cast<std::size_t>(last - first + 1));
  for (int v = first; v <= last; ++v) {
    const std::optional<int> origin = scaled(v, factor, offset);
    Block b{0, -1};
    if (origin) {
      const Span ks = block_offsets(*origin, factor, lo, hi);
      if (ks.first <= ks.last) b = {static_cast<int>(*origin + ks.first), static_cast<int>(*origin + ks.last)};
    }
    out.push_back(b);
  }
  return out;
}

Block covered(const std::vector<Block>& bs) {
  Block all{0, -1};
  for (const Block& b : bs) {
    if (b.first > b.last) continue;
    if (all.first > all.last) {
      all = b;
    } else {
      all.first = std::min(all.first, b.first);
      all.last = std::max(all.last, b.last);
    }
  }
  return all;
}

}  // namespace
}  // namespace paint16
