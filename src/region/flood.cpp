#include "region/flood.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/graphics.h"
#include "platform/mouse.h"

namespace paint16 {
namespace {

struct QueuedPoint {
  std::int16_t x, y;
};

// The pending points of the running fill, first in first out. Each point is
// painted when it is queued, so the queue holds only the frontier; the ring
// doubles when that frontier outgrows it.
class FillQueue {
 public:
  bool empty() const { return count_ == 0; }
  QueuedPoint front() const { return ring_[head_]; }
  void pop() {
    head_ = (head_ + 1) & (capacity_ - 1);
    --count_;
  }
  void push(QueuedPoint p) {
    if (count_ == capacity_) grow();
    ring_[(head_ + count_) & (capacity_ - 1)] = p;
    ++count_;
  }
  // Empties the queue and gives its memory back.
  void clear() {
    ring_.reset();
    capacity_ = head_ = count_ = 0;
  }
  void set_limit(std::size_t points) { limit_ = points; }

 private:
  static constexpr std::size_t kFirstCapacity = 256;  // a power of two

  void grow() {
    const std::size_t bigger = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
    if (limit_ != 0 && bigger > limit_) throw std::bad_alloc();
    auto ring = std::make_unique<QueuedPoint[]>(bigger);
    for (std::size_t i = 0; i < count_; ++i) ring[i] = ring_[(head_ + i) & (capacity_ - 1)];
    ring_ = std::move(ring);
    capacity_ = bigger;
    head_ = 0;
  }

  std::unique_ptr<QueuedPoint[]> ring_;
  std::size_t capacity_ = 0;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::size_t limit_ = 0;
};

// The front of the queue is the point being processed, the back the point
// found last.
FillQueue queue;

constexpr int kColourBits = 0x0F;  // what a pixel of the framebuffer can hold

}  // namespace

int fldfill(int x, int y, int colour) {
  mouse_hide();
  const int bcolor = getpixel(x, y);
  ffill(x, y, bcolor, colour);
  showcursor();
  return 1;
}

void ffill(int x, int y, int background_color, int fill_color) {
  if (background_color == fill_color) return;
  const auto paint = static_cast<std::uint8_t>(fill_color & kColourBits);
  // A fill that paints the background colour itself would never end.
  if (paint == background_color || !on_screen(x, y)) return;

  // The fill runs on a copy of the screen, which goes back once it ends.
  std::vector<std::uint8_t> fb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  read_block(kScreenRect, fb.data());
  const int bg = background_color;
  queue.clear();
  try {
    insert(x, y);
    while (!queue.empty()) {
      const QueuedPoint p = queue.front();
      const int px = p.x;
      const int py = p.y;
      const std::size_t i = static_cast<std::size_t>(py) * kScreenWidth + px;
      fb[i] = paint;
      if (py > 0 && fb[i - kScreenWidth] == bg) {
        fb[i - kScreenWidth] = paint;
        insert(px, py - 1);
      }
      if (px < kScreenWidth - 1 && fb[i + 1] == bg) {
        fb[i + 1] = paint;
        insert(px + 1, py);
      }
      if (py < kScreenHeight - 1 && fb[i + kScreenWidth] == bg) {
        fb[i + kScreenWidth] = paint;
        insert(px, py + 1);
      }
      if (px > 0 && fb[i - 1] == bg) {
        fb[i - 1] = paint;
        insert(px - 1, py);
      }
      queue.pop();
    }
  } catch (const std::bad_alloc&) {
    // Out of memory: the fill stops here; what it has painted stays.
  }
  queue.clear();
  write_block(kScreenRect, fb.data());
}

void insert(int x, int y) {
  queue.push({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
}

void set_fill_queue_limit(std::size_t points) { queue.set_limit(points); }

}  // namespace paint16
