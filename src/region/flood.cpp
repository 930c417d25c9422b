#include "region/flood.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "base/geometry.h"
#include "platform/graphics.h"
#include "platform/mouse.h"

namespace paint16 {
namespace {

constexpr int kColourBits = 0x0F;  // what a pixel of the framebuffer can hold
constexpr std::size_t kScreenBytes = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

// Row y - dir from l to r (both included) has been painted; the pixels of
// row y next to it are still to be looked at.
struct PendingSpan {
  std::int16_t y, l, r, dir;
};

// The spans still to be looked at, last in first out. It doubles when full,
// as long as the fill's memory allows.
class SpanStack {
 public:
  explicit SpanStack(std::size_t byte_limit) : byte_limit_(byte_limit) {}

  bool empty() const { return count_ == 0; }
  PendingSpan pop() { return spans_[--count_]; }
  // False when the stack is full and cannot grow.
  bool push(PendingSpan s) {
    if (count_ == capacity_ && !grow()) return false;
    spans_[count_++] = s;
    return true;
  }

 private:
  static constexpr std::size_t kFirstCapacity = 256;

  bool grow() {
    const std::size_t bigger = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
    if (bigger > byte_limit_ / sizeof(PendingSpan)) return false;
    std::unique_ptr<PendingSpan[]> spans(new (std::nothrow) PendingSpan[bigger]);
    if (!spans) return false;
    std::copy_n(spans_.get(), count_, spans.get());
    spans_ = std::move(spans);
    capacity_ = bigger;
    return true;
  }

  std::unique_ptr<PendingSpan[]> spans_;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  std::size_t byte_limit_;
};

// A scanline fill over a copy of the screen: each run of the background
// colour is painted whole, and the rows above and below it are looked at
// only where they have not been already.
class ScanlineFill {
 public:
  ScanlineFill(std::uint8_t* pixels, std::uint8_t background, std::uint8_t paint, std::size_t byte_limit)
      : pixels_(pixels), background_(background), paint_(paint), pending_(byte_limit) {}

  // Fills from the seed, which is painted whatever its colour. False when it
  // ended early.
  bool run(int x, int y) {
    const auto [l, r] = paint_run(x, y);
    if (!queue_next(y + 1, l, r, 1) || !queue_next(y - 1, l, r, -1)) return false;
    while (!pending_.empty()) {
      if (!look_at(pending_.pop())) return false;
    }
    return true;
  }

  // The rectangle holding every pixel painted; empty when none was.
  const Rect& painted() const { return painted_; }

 private:
  std::uint8_t* row(int y) const { return pixels_ + static_cast<std::size_t>(y) * kScreenWidth; }

  // Paints (x, y) and the pixels of the background colour in a row with it;
  // the ends of that run.
  std::pair<int, int> paint_run(int x, int y) {
    const std::uint8_t* p = row(y);
    int l = x;
    int r = x;
    while (l > 0 && p[l - 1] == background_) --l;
    while (r < kScreenWidth - 1 && p[r + 1] == background_) ++r;
    std::fill(row(y) + l, row(y) + r + 1, paint_);
    painted_ = painted_.x1 > painted_.x2 ? Rect{l, y, r, y}
                                         : Rect{std::min(painted_.x1, l), std::min(painted_.y1, y),
                                                std::max(painted_.x2, r), std::max(painted_.y2, y)};
    return {l, r};
  }

  // Queues row y next to the painted run l..r, when row y is on the screen.
  bool queue_next(int y, int l, int r, int dir) {
    if (y < 0 || y >= kScreenHeight) return true;
    return pending_.push({static_cast<std::int16_t>(y), static_cast<std::int16_t>(l), static_cast<std::int16_t>(r),
                          static_cast<std::int16_t>(dir)});
  }

  // Paints the runs of row s.y that touch s.l..s.r and queues what lies
  // beyond them: the next row on, and the row back where a run overhangs.
  bool look_at(const PendingSpan& s) {
    const std::uint8_t* p = row(s.y);
    int x = s.l;
    while (x <= s.r) {
      if (p[x] != background_) {
        ++x;
        continue;
      }
      const auto [l, r] = paint_run(x, s.y);
      if (!queue_next(s.y + s.dir, l, r, s.dir)) return false;
      if (l < s.l && !queue_next(s.y - s.dir, l, s.l - 1, -s.dir)) return false;
      if (r > s.r && !queue_next(s.y - s.dir, s.r + 1, r, -s.dir)) return false;
      x = r + 2;  // r + 1 is not of the background colour
    }
    return true;
  }

  std::uint8_t* pixels_;
  std::uint8_t background_;
  std::uint8_t paint_;
  SpanStack pending_;
  Rect painted_{0, 0, -1, -1};
};

}  // namespace

void fldfill(int x, int y, int colour) {
  mouse_hide();
  const int bcolor = getpixel(x, y);
  ffill(x, y, bcolor, colour);
  showcursor();
}

void ffill(int x, int y, int background_color, int fill_color, std::size_t memory_limit) {
  if (background_color == fill_color) return;
  const auto paint = static_cast<std::uint8_t>(fill_color & kColourBits);
  // A fill that paints the background colour itself would never end.
  if (paint == background_color || !on_screen(x, y) || memory_limit < kScreenBytes) return;

  // The fill runs on a copy of the screen; the rows it painted go back.
  std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[kScreenBytes]);
  if (!pixels) return;
  read_block(kScreenRect, pixels.get());
  Rect painted{x, y, x, y};
  if (background_color < 0 || background_color > kColourBits) {
    // No pixel can have that colour: the seed is the whole area.
    pixels[static_cast<std::size_t>(y) * kScreenWidth + x] = paint;
  } else {
    ScanlineFill fill(pixels.get(), static_cast<std::uint8_t>(background_color), paint, memory_limit - kScreenBytes);
    fill.run(x, y);  // a fill that ran out of memory keeps what it painted
    painted = fill.painted();
  }
  for (int row = painted.y1; row <= painted.y2; ++row) {
    write_block({painted.x1, row, painted.x2, row},
                pixels.get() + static_cast<std::size_t>(row) * kScreenWidth + painted.x1);
  }
}

}  // namespace paint16
