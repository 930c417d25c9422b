// The span-filling core of both flood fills: the library's floodfill, which
// fills up to a border colour, and the flood-fill tool, which recolours the
// area of one colour.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "platform/graphics.h"

namespace paint16 {

// No cap on the pending spans beyond what the system gives.
inline constexpr std::size_t kNoSpanLimit = std::numeric_limits<std::size_t>::max();

// Row y - dir from l to r (both included) has been taken; the pixels of
// row y next to it are still to be looked at.
struct PendingSpan {
  std::int16_t y, l, r, dir;
};

// The spans still to be looked at, last in first out. It doubles when full,
// as long as `byte_limit` and the system allow.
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

// A scanline fill of the 4-connected area around a seed on the screen. The
// area is what `inside(x, y)` holds for: a pixel of the area not taken yet.
// `take(y, l, r)` takes the run l..r of row y, after which `inside` no longer
// holds for any of its pixels. Each run is taken whole, and the rows above
// and below it are looked at only where they have not been already.
template <class Inside, class Take>
class SpanFill {
 public:
  SpanFill(Inside inside, Take take, std::size_t byte_limit)
      : inside_(std::move(inside)), take_(std::move(take)), pending_(byte_limit) {}

  // Takes the seed's run, which reaches from the seed over the pixels next
  // to it that are inside, whether or not the seed itself is; then the rest
  // of the area joined to it. False when the pending spans could not grow:
  // the fill ended early, and what it took stays taken.
  bool run(int x, int y) {
    const auto [l, r] = take_run(x, y);
    if (!queue_next(y + 1, l, r, 1) || !queue_next(y - 1, l, r, -1)) return false;
    while (!pending_.empty()) {
      if (!look_at(pending_.pop())) return false;
    }
    return true;
  }

 private:
  // Takes (x, y) and the pixels inside in a row with it; the ends of that run.
  std::pair<int, int> take_run(int x, int y) {
    int l = x;
    int r = x;
    while (l > 0 && inside_(l - 1, y)) --l;
    while (r < kScreenWidth - 1 && inside_(r + 1, y)) ++r;
    take_(y, l, r);
    return {l, r};
  }

  // Queues row y next to the taken run l..r, when row y is on the screen.
  bool queue_next(int y, int l, int r, int dir) {
    if (y < 0 || y >= kScreenHeight) return true;
    return pending_.push({static_cast<std::int16_t>(y), static_cast<std::int16_t>(l), static_cast<std::int16_t>(r),
                          static_cast<std::int16_t>(dir)});
  }

  // Takes the runs of row s.y that touch s.l..s.r and queues what lies
  // beyond them: the next row on, and the row back where a run overhangs.
  bool look_at(const PendingSpan& s) {
    int x = s.l;
    while (x <= s.r) {
      if (!inside_(x, s.y)) {
        ++x;
        continue;
      }
      const auto [l, r] = take_run(x, s.y);
      if (!queue_next(s.y + s.dir, l, r, s.dir)) return false;
      if (l < s.l && !queue_next(s.y - s.dir, l, s.l - 1, -s.dir)) return false;
      if (r > s.r && !queue_next(s.y - s.dir, s.r + 1, r, -s.dir)) return false;
      x = r + 2;  // r + 1 is not inside
    }
    return true;
  }

  Inside inside_;
  Take take_;
  SpanStack pending_;
};

// Fills from the seed (x, y), which must lie on the screen; see SpanFill.
// The pending spans take at most `byte_limit` bytes. False when the fill
// ended early for want of room.
template <class Inside, class Take>
bool fill_spans(int x, int y, Inside inside, Take take, std::size_t byte_limit = kNoSpanLimit) {
  return SpanFill<Inside, Take>(std::move(inside), std::move(take), byte_limit).run(x, y);
}

}  // namespace paint16
