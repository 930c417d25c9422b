// The command line: which mode paint16 runs in, and with what.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "devices/timelapse_device.h"
#include "devices/window_device.h"

namespace paint16 {

// Also a bad script, or no window to be had.
inline constexpr int kStatusBadUsage = 2;

// The text of --help.
extern const std::string_view kUsage;

// What to do; main has a run_ routine for each.
enum class Mode { kWindow, kReplay, kHelp, kVersion, kExport, kImport, kLink };

struct CommandLine {
  Mode mode = Mode::kWindow;
  std::string mode_option;  // the option that chose the mode, for messages
  std::string replay_script;
  std::string screenshot;
  std::string record_script;
  std::string timelapse;          // --timelapse: the GIF written when the replay ends
  long timelapse_reads = 0;       // a frame every so many mouse reads that changed the screen; 0: none
  int timelapse_delay_ms = kTimelapseDelayMs;  // between frames
  bool dither = false;            // --import: error diffusion rather than the nearest colour
  std::string convert_from;  // --export and --import: what is read
  std::string convert_to;    // and what is written
  WindowOptions window;
  bool stats = false;
  std::optional<std::string> picture;  // PICTURE: opened at start-up, in the window or a replay
  std::string link_script;             // --link: the recording a link is made of
  std::vector<std::string> link_pictures;  // and the pictures its Loads read
  std::string link_page;               // --page: the address the link opens
};

// The arguments after the program name; fails, saying why, for a command
// line that makes no sense.
Result<CommandLine> parse_command_line(const std::vector<std::string>& args);

}  // namespace paint16
