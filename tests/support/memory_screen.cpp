#include "support/memory_screen.h"

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "devices/replay_device.h"
#include "raster/trail.h"
#include "shell/main_loop.h"

namespace paint16::test {

void start_memory_screen(std::string_view script) {
  set_device(*ReplayDevice::from_text(script, "test-script"));
  int gd = 0;
  int gm = 0;
  initgraph(&gd, &gm, "");
  reset_session();
}

std::vector<std::pair<int, int>> trail_pixels() {
  std::vector<std::pair<int, int>> out;
  for (const link& l : trail_records()) out.emplace_back(l.xpos, l.ypos);
  return out;
}

}  // namespace paint16::test
