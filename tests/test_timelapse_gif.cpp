// The timelapse's frames in-process: the GIF is put together in the frames'
// order whatever the number of workers that compress it, a device that
// hands its frames to a sink hands the ones it would have kept, and each
// frame holds only what changed, with what did not marked so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "devices/replay_device.h"
#include "devices/timelapse_device.h"
#include "devices/timelapse_gif.h"
#include "history/undo_history.h"
#include "platform/graphics.h"
#include "shell/main_loop.h"
#include "support/gif_frames.h"
#include "support/replay_run.h"
#include "support/script_lines.h"

namespace paint16 {
namespace {

// A frame of r in stripes of all the colours, placed by `seed`, with one
// pixel in sixteen of another colour, so that it does not compress to
// almost nothing.
TimelapseFrame frame(Rect r, int delay_ms, std::uint8_t seed) {
  TimelapseFrame f;
  f.rect = r;
  f.delay_ms = delay_ms;
  const auto width = static_cast<std::size_t>(r.width());
  f.pixels.resize(r.area());
  for (std::size_t i = 0; i < f.pixels.size(); ++i) {
    const std::uint32_t hash = static_cast<std::uint32_t>(i + seed * 7919U) * 2654435761U;
    const std::size_t speck = (hash >> 24) % 16 == 0 ? hash >> 28 : 0;
    f.pixels[i] = static_cast<std::uint8_t>((i / 7 + i / width + seed + speck) % 16);
  }
  return f;
}

// Marks the pixels of f that `screen` shows already as left as they are,
// as the timelapse does, and with `pattern`, others in a pattern of
// `seed`: runs of many lengths, or in every fourth frame all but a corner.
void leave_unchanged(TimelapseFrame* f, const std::vector<std::uint8_t>& screen, bool pattern, int seed) {
  const Rect& r = f->rect;
  std::size_t i = 0;
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x, ++i) {
      const std::uint8_t shown = screen[static_cast<std::size_t>(y) * kScreenWidth + x];
      const bool corner = x <= r.x1 + 2 && y <= r.y1 + 1;
      const bool left = seed % 4 == 0 ? !corner : (x / (1 + seed % 9) + y / 3 + seed) % 3 != 0;
      if (f->pixels[i] == shown || (pattern && left)) f->pixels[i] = shown | kTimelapseUnchanged;
    }
  }
}

// The GIF's bytes as giflib reads them back from a file.
test::GifAnimation decoded(const std::vector<std::uint8_t>& bytes) {
  const std::string path = test::make_temp_dir() + "/t.gif";
  test::write_file(path, bytes);
  return test::read_gif(path);
}

TEST(TimelapseGif, TheSameFramesInOrderWhateverTheNumberOfWorkers) {
  // The whole screen, then small frames of many sizes, most of their pixels
  // left as they are, those of some frames in all the colours, and blocks
  // of one colour each filled again larger: several of the batches a worker
  // takes, and a last one held longer.
  std::vector<TimelapseFrame> frames = {frame(kScreenRect, 100, 3)};
  std::vector<std::uint8_t> shown = frames[0].pixels;
  for (int i = 0; i < 400; ++i) {
    const int x = (i * 37) % 560, y = (i * 23) % 420;
    const bool block = i % 8 == 5 || i % 8 == 6;
    const Rect r = i % 8 == 5   ? Rect{x, y, x + 30, y + 40}
                   : i % 8 == 6 ? Rect{frames.back().rect.x1, frames.back().rect.y1, frames.back().rect.x2 + 30,
                                       frames.back().rect.y2 + 15}
                                : Rect{x, y, x + i % 40, y + i % 30};
    TimelapseFrame f = frame(r, 10 * (i % 5), static_cast<std::uint8_t>(i));
    if (block) std::fill(f.pixels.begin(), f.pixels.end(), static_cast<std::uint8_t>(i / 8 % 16));
    leave_unchanged(&f, shown, i % 8 != 5, i);
    std::size_t p = 0;
    for (int fy = f.rect.y1; fy <= f.rect.y2; ++fy)
      for (int fx = f.rect.x1; fx <= f.rect.x2; ++fx) shown[static_cast<std::size_t>(fy) * kScreenWidth + fx] = f.pixels[p++] & ~kTimelapseUnchanged;
    frames.push_back(std::move(f));
  }
  frames.push_back(frame({0, 0, 0, 0}, 2000, 9));

  std::vector<std::uint8_t> alone;
  encode_timelapse_gif(frames, &alone, 0);
  for (const unsigned workers : {1U, 3U}) {
    std::vector<std::uint8_t> shared;
    encode_timelapse_gif(frames, &shared, workers);
    EXPECT_EQ(shared, alone) << workers << " workers";
  }

  const test::GifAnimation gif = decoded(alone);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(gif.frames.size(), frames.size());
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const Rect& r = frames[f].rect;
    EXPECT_EQ(gif.frames[f].left, r.x1) << f;
    EXPECT_EQ(gif.frames[f].top, r.y1) << f;
    EXPECT_EQ(gif.frames[f].width, r.width()) << f;
    EXPECT_EQ(gif.frames[f].height, r.height()) << f;
    EXPECT_EQ(gif.frames[f].delay_cs, frames[f].delay_ms / 10) << f;
    std::size_t i = 0;
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x)
        screen[static_cast<std::size_t>(y) * kScreenWidth + x] = frames[f].pixels[i++] & ~kTimelapseUnchanged;
    ASSERT_EQ(gif.frames[f].screen, screen) << "frame " << f;
  }
}

TEST(TimelapseGif, FramesBeyondTheQueueGoOutWhileTheyComeInTheSameBytes) {
  // Forty whole screens: far more pixels than wait at once, so the frames
  // added must wait for the oldest, or compress it themselves without
  // workers, and the GIF's bytes leave before finish().
  std::vector<TimelapseFrame> frames;
  for (int i = 0; i < 40; ++i) frames.push_back(frame(kScreenRect, 100, static_cast<std::uint8_t>(i)));
  ASSERT_GT(frames.size() * kScreenRect.area(), 2 * TimelapseGif::kMostQueuedPixels);
  std::vector<std::uint8_t> alone;
  encode_timelapse_gif(frames, &alone, 0);
  for (const unsigned workers : {0U, 2U}) {
    std::vector<std::uint8_t> out;
    const auto append = [&out](std::span<const std::uint8_t> bytes) {
      out.insert(out.end(), bytes.begin(), bytes.end());
    };
    TimelapseGif gif(append, workers);
    for (const TimelapseFrame& f : frames) gif.add(f);
    EXPECT_GT(out.size(), alone.size() / 4) << workers << " workers: the GIF waited for its end";
    gif.finish();
    EXPECT_EQ(out, alone) << workers << " workers";
  }
  const test::GifAnimation gif = decoded(alone);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(gif.frames.size(), frames.size());
  EXPECT_TRUE(std::equal(gif.frames.back().screen.begin(), gif.frames.back().screen.end(),
                         frames.back().pixels.begin()));
}

// Replays `script` in-process with the timelapse device over it; its frames.
std::vector<TimelapseFrame> timelapse_of(const std::string& script, bool through_sink, long reads_per_frame) {
  std::vector<TimelapseFrame> handed;
  TimelapseSink sink;
  if (through_sink) sink = [&handed](TimelapseFrame&& f) { handed.push_back(std::move(f)); };
  auto device = std::make_unique<TimelapseDevice>(*ReplayDevice::from_text(script, "timelapse-script"),
                                                  kTimelapseDelayMs, reads_per_frame, sink);
  TimelapseDevice* timelapse = device.get();
  set_step_listener([timelapse] { timelapse->step_ended(); });
  set_device(std::move(device));
  (void)run_program();
  set_step_listener(nullptr);
  std::vector<TimelapseFrame> frames;
  if (through_sink) {
    timelapse->finish();
    frames = std::move(handed);
  } else {
    frames = timelapse->finished_frames();
  }
  set_device(nullptr);
  return frames;
}

TEST(TimelapseDevice, ASinkIsHandedTheFramesThatWouldBeKept) {
  using test::mouse_line;
  const std::string stroke = mouse_line(100, 100, 1) + mouse_line(130, 110, 1) + mouse_line(130, 110, 0);
  const std::string line = test::press_release(55, 55) + mouse_line(200, 200, 1) + mouse_line(260, 240, 1) +
                           mouse_line(300, 300, 1) + mouse_line(300, 300, 0);
  struct Case {
    const char* name;
    std::string script;
    long reads_per_frame;
  };
  const std::vector<Case> cases = {
      {"no read at all", "", 0},
      {"a stroke, undone, and a change after the last step", stroke + "undo\n" + line, 0},
      {"a frame every read", stroke + line, 1},
      {"nothing changed after the last step", stroke + mouse_line(300, 300, 0), 0},
  };
  for (const Case& c : cases) {
    const std::vector<TimelapseFrame> kept = timelapse_of(c.script, false, c.reads_per_frame);
    const std::vector<TimelapseFrame> handed = timelapse_of(c.script, true, c.reads_per_frame);
    ASSERT_EQ(handed.size(), kept.size()) << c.name;
    ASSERT_FALSE(kept.empty()) << c.name;
    EXPECT_EQ(kept.back().delay_ms, kTimelapseLastFrameMs) << c.name;
    for (std::size_t f = 0; f < kept.size(); ++f) {
      EXPECT_EQ(handed[f].rect, kept[f].rect) << c.name << ", frame " << f;
      EXPECT_EQ(handed[f].delay_ms, kept[f].delay_ms) << c.name << ", frame " << f;
      EXPECT_EQ(handed[f].pixels, kept[f].pixels) << c.name << ", frame " << f;
    }
  }
}

TEST(TimelapseDevice, AFrameHoldsOnlyWhatChanged) {
  // A stroke; the same stroke again, which draws over itself and changes
  // nothing, so no step; a line whose rubber band wanders far before the
  // release. Each frame is as small as what changed: every edge of it holds
  // a pixel that differs from the screen the frames before it make. Inside,
  // a pixel is marked unchanged exactly where it is what that screen shows.
  // The line's frame is the one held last.
  using test::mouse_line;
  const std::string stroke = mouse_line(100, 100, 1) + mouse_line(130, 110, 1) + mouse_line(160, 90, 1) +
                             mouse_line(160, 90, 0);
  const std::string wandering_line = test::press_release(55, 55) + mouse_line(300, 300, 1) +
                                     mouse_line(500, 400, 1) + mouse_line(320, 310, 1) + mouse_line(320, 310, 0);
  const std::vector<TimelapseFrame> frames = timelapse_of(stroke + stroke + wandering_line, true, 0);
  ASSERT_EQ(frames.size(), 3u);  // the screen, the stroke, the line
  EXPECT_TRUE(std::none_of(frames[0].pixels.begin(), frames[0].pixels.end(),
                           [](std::uint8_t p) { return (p & kTimelapseUnchanged) != 0; }));
  std::vector<std::uint8_t> shown = frames[0].pixels;
  for (std::size_t f = 1; f < frames.size(); ++f) {
    const Rect& r = frames[f].rect;
    const auto width = static_cast<std::size_t>(r.width());
    const auto pixel = [&](int x, int y) {
      return frames[f].pixels[static_cast<std::size_t>(y - r.y1) * width + static_cast<std::size_t>(x - r.x1)];
    };
    const auto before = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * kScreenWidth + x]; };
    const auto differs = [&](int x, int y) { return (pixel(x, y) & kTimelapseUnchanged) == 0; };
    bool top = false, bottom = false, left = false, right = false;
    for (int x = r.x1; x <= r.x2; ++x) top = top || differs(x, r.y1), bottom = bottom || differs(x, r.y2);
    for (int y = r.y1; y <= r.y2; ++y) left = left || differs(r.x1, y), right = right || differs(r.x2, y);
    EXPECT_TRUE(top && bottom && left && right) << "frame " << f << " holds more than what changed";
    std::size_t marked = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) {
        const std::uint8_t colour = pixel(x, y) & ~kTimelapseUnchanged;
        ASSERT_EQ(differs(x, y), colour != before(x, y)) << "frame " << f << " at " << x << "," << y;
        marked += differs(x, y) ? 0 : 1;
        shown[static_cast<std::size_t>(y) * kScreenWidth + x] = colour;
      }
    }
    EXPECT_GT(marked, 0u) << "frame " << f << " marks none of its pixels unchanged";
  }
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), framebuffer().begin()));
  EXPECT_EQ(frames.back().delay_ms, kTimelapseLastFrameMs);
}

}  // namespace
}  // namespace paint16
