#include "platform/framebuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics_state.h"
#include "platform/device.h"

namespace paint16 {

const std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

namespace graphics_internal {

void note_changed(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  ++session.graphics.generation;
  x1 = std::max<std::int64_t>(x1, 0);
  y1 = std::max<std::int64_t>(y1, 0);
  x2 = std::min<std::int64_t>(x2, kScreenWidth - 1);
  y2 = std::min<std::int64_t>(y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  note_changed_on_screen({static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2)});
}

void note_changed(const Rect& r) { note_changed(r.x1, r.y1, r.x2, r.y2); }

}  // namespace graphics_internal

using namespace graphics_internal;

const Framebuffer& framebuffer() { return session.graphics.pixels; }
std::uint64_t frame_generation() { return session.graphics.generation; }

namespace {

// Gives every open account its share of what changed since the last time.
void share_changes() {
  if (session.graphics.changed.empty()) return;
  for (std::size_t i = 0; i < session.graphics.account_count; ++i) *session.graphics.accounts[i] = session.graphics.accounts[i]->united(session.graphics.changed);
  session.graphics.changed = kNothingChanged;
}

}  // namespace

void ChangeAccount::open() {
  share_changes();
  changed_ = kEmptyRect;
  if (open_) return;
  // More accounts than the program has readers is a fault in the program.
  if (session.graphics.account_count == kMaxChangeAccounts) std::abort();
  session.graphics.accounts[session.graphics.account_count++] = &changed_;
  open_ = true;
}

void ChangeAccount::close() {
  if (!open_) return;
  open_ = false;
  changed_ = kEmptyRect;
  const auto end = session.graphics.accounts.begin() + static_cast<std::ptrdiff_t>(session.graphics.account_count);
  std::remove(session.graphics.accounts.begin(), end, &changed_);
  --session.graphics.account_count;
}

bool ChangeAccount::take(Rect* r) {
  if (!peek(r)) return false;
  changed_ = kEmptyRect;
  return true;
}

bool ChangeAccount::peek(Rect* r) const {
  // Sharing out what changed leaves every account's count as it was.
  share_changes();
  if (changed_.empty()) return false;
  *r = changed_;
  return true;
}

namespace {

// The columns x1..x2 of row y outside the left-out rectangles, as runs of
// first and last column: three rectangles, no two in one column, leave at
// most four.
struct Runs {
  std::array<std::array<int, 2>, 4> run{};
  int count = 0;
};

Runs watched_runs(int y, int x1, int x2, std::span<const Rect> left_out) {
  Runs out;
  for (const Rect& r : left_out) {
    if (y < r.y1 || y > r.y2 || r.x2 < x1 || r.x1 > x2) continue;
    if (r.x1 > x1) out.run[static_cast<std::size_t>(out.count++)] = {x1, r.x1 - 1};
    x1 = r.x2 + 1;
  }
  if (x1 <= x2) out.run[static_cast<std::size_t>(out.count++)] = {x1, x2};
  return out;
}

// The first column from x1 to x2 where rows a and b differ; x2 + 1 when none.
int first_difference(const std::uint8_t* a, const std::uint8_t* b, int x1, int x2) {
  int x = x1;
  // Eight columns at a time while they agree.
  for (; x + 7 <= x2; x += 8) {
    std::uint64_t u = 0;
    std::uint64_t v = 0;
    std::memcpy(&u, a + x, 8);
    std::memcpy(&v, b + x, 8);
    if (u != v) break;
  }
  while (x <= x2 && a[x] == b[x]) ++x;
  return x;
}

// The last column from x1 to x2 where rows a and b differ; x1 - 1 when none.
int last_difference(const std::uint8_t* a, const std::uint8_t* b, int x1, int x2) {
  int x = x2;
  for (; x - 7 >= x1; x -= 8) {
    std::uint64_t u = 0;
    std::uint64_t v = 0;
    std::memcpy(&u, a + x - 7, 8);
    std::memcpy(&v, b + x - 7, 8);
    if (u != v) break;
  }
  while (x >= x1 && a[x] == b[x]) --x;
  return x;
}

}  // namespace

Rect bounding_difference(const Framebuffer& screen_a, const Framebuffer& screen_b, const Rect& r,
                         std::span<const Rect> left_out) {
  Rect d = kEmptyRect;
  // Inside out while empty, so that the first row that differs sets both sides.
  int left = r.x2 + 1;
  int right = r.x1 - 1;
  for (int y = r.y1; y <= r.y2; ++y) {
    const std::uint8_t* a = screen_a.data() + static_cast<std::size_t>(y) * kScreenWidth;
    const std::uint8_t* b = screen_b.data() + static_cast<std::size_t>(y) * kScreenWidth;
    const Runs runs = watched_runs(y, r.x1, r.x2, left_out);
    const auto run = [&](int k) { return runs.run[static_cast<std::size_t>(k)]; };
    bool differs = false;
    for (int k = 0; k < runs.count && !differs; ++k) {
      differs = std::memcmp(a + run(k)[0], b + run(k)[0], static_cast<std::size_t>(run(k)[1] - run(k)[0] + 1)) != 0;
    }
    if (!differs) continue;
    // Only the columns outside those already found can widen the rectangle.
    for (int k = 0; k < runs.count; ++k) {
      const int last = std::min(run(k)[1], left - 1);
      const int first = first_difference(a, b, run(k)[0], last);
      if (first <= last) {
        left = first;
        break;
      }
    }
    for (int k = runs.count - 1; k >= 0; --k) {
      const int first = std::max(run(k)[0], right + 1);
      const int last = last_difference(a, b, first, run(k)[1]);
      if (last >= first) {
        right = last;
        break;
      }
    }
    d = {left, d.empty() ? y : d.y1, right, y};
  }
  return d;
}

void initgraph(int* /*driver*/, int* /*mode*/, const char* /*path*/) {
  session.graphics.colour = WHITE;
  session.graphics.fill_style = SOLID_FILL;
  session.graphics.fill_colour = WHITE;
  cleardevice();
}

void closegraph() {
  if (has_device()) device().close();
}

void cleardevice() {
  session.graphics.pixels.fill(BLACK);
  session.graphics.x = 0;
  session.graphics.y = 0;
  note_changed(0, 0, kScreenWidth - 1, kScreenHeight - 1);
}

void clearviewport() { cleardevice(); }

void setcolor(int c) { session.graphics.colour = c & kColourMask; }
int getcolor() { return session.graphics.colour; }

}  // namespace paint16
