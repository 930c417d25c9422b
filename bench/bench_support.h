// What the benchmarks that touch files or replay a drag have in common.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "devices/replay_device.h"
#include "support/script_lines.h"

namespace paint16::bench {

// Moves into a fresh temporary directory, once per run, so the scratch and
// picture files never land where the benchmark was started; the directory
// and everything in it go when the program ends.
inline void enter_scratch_directory() {
  // A plain array: it must outlive the static objects destroyed before the
  // exit handler runs.
  static char dir[] = "/tmp/paint16-bench-XXXXXX";
  static const bool entered = [] {
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return false;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    });
    return true;
  }();
  (void)entered;
}

// A fresh screen with diagonal stripes in the first `colours` colours (15
// leaves out white, which Scale never draws; 16 has every colour). Light
// green, two bytes in a pixel stream, is among them either way.
inline void draw_stripes(int colours) {
  int gd = 0;
  int gm = 0;
  initgraph(&gd, &gm, "");
  Framebuffer fb;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      fb[static_cast<std::size_t>(y) * kScreenWidth + x] = static_cast<std::uint8_t>((x / 3 + y / 5) % colours);
  write_block(kScreenRect, fb.data());
}

// Puts `start` back on the screen and a fresh device over `script` in place,
// so that every pass of a tool's benchmark begins the same.
inline void restart_pass(const Framebuffer& start, const std::string& script) {
  write_block(kScreenRect, start.data());
  set_device(*ReplayDevice::from_text(script));
  mouse_reset();
}

}  // namespace paint16::bench
