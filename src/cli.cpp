#include "cli.h"

#include <charconv>

namespace paint16 {
namespace {

constexpr int kMaxScale = 16;
constexpr long kMaxTimelapseReads = 1'000'000'000;
// A GIF holds a frame's delay in hundredths of a second, 16 bits.
constexpr long kMaxTimelapseDelayMs = 655'350;

int parse_scale(const std::string& text) {
  int scale = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  if (error != std::errc() || end != text.data() + text.size() || scale < 1 || scale > kMaxScale) {
    throw UsageError("--scale wants a whole number from 1 to " + std::to_string(kMaxScale) + ", not \"" +
                     text + "\"");
  }
  return scale;
}

// The whole number from least to most that `option` was given.
long parse_count(const std::string& option, const std::string& text, long least, long most) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
    throw UsageError(option + " wants a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                     ", not \"" + text + "\"");
  }
  return value;
}

void choose_mode(CommandLine& line, Mode mode, std::string_view option) {
  if (line.mode != Mode::kWindow) {
    throw UsageError(std::string(option) + " cannot be combined with " + line.mode_option);
  }
  line.mode = mode;
  line.mode_option = option;
}

}  // namespace

const std::string_view kUsage =
    "Usage: paint16 [--scale N] [--fullscreen] [--record SCRIPT] [--stats] [PICTURE]\n"
    "       paint16 --replay SCRIPT [--screenshot FILE] [--timelapse OUT.gif\n"
    "               [--timelapse-reads N] [--timelapse-delay MS]] [--stats] [PICTURE]\n"
    "       paint16 --export PICTURE OUT.png | --import IN.png PICTURE [--dither]\n"
    "       paint16 --help | --version\n"
    "\n"
    "Without a mode, paint16 opens its window; Alt+Enter switches full screen.\n"
    "While it waits for a press, Ctrl+Z undoes and Ctrl+Y or Ctrl+Shift+Z redo.\n"
    "  --scale N          window of N times 640x480 (default: the largest that fits)\n"
    "  --fullscreen       start in full screen\n"
    "  --record SCRIPT    write every mouse and key read, undo and redo to SCRIPT\n"
    "  --replay SCRIPT    run headless on the mouse reads and keys of SCRIPT\n"
    "  --screenshot FILE  with --replay: write the final screen to FILE as PNG\n"
    "  --timelapse OUT.gif  with --replay: write the session's screen as an animated\n"
    "                     GIF, a frame each time a step of the picture (as undo\n"
    "                     counts them) ends, undo and redo too\n"
    "  --timelapse-reads N  also a frame every N mouse reads that changed the screen\n"
    "  --timelapse-delay MS  milliseconds between frames (100); the last shows 2 s\n"
    "  --stats            at exit, print the reads, frames and waiting time\n"
    "  --export PICTURE OUT.png  write a picture file as a 549x359 PNG\n"
    "  --import IN.png PICTURE   turn a PNG into a picture file: a 549x359 one as\n"
    "                     it is, a larger one reduced to fit, centred on white\n"
    "  --dither           with --import: Floyd-Steinberg dithering to the 16 colours\n"
    "                     rather than each pixel's nearest colour\n"
    "\n"
    "PICTURE is a picture file to open at start-up, as Load would; its name becomes\n"
    "current. It may be a path: paint16 then works in the picture's directory, so\n"
    "Save writes back to the same file and Load and Save take names there. Its\n"
    "name must be one Save takes: at most 7 characters, not \".\" or \"..\". A longer\n"
    "name, or a file that is not a whole picture (197,091 pixels of 0..15), gives\n"
    "a message and status 2 before the window opens. Relative paths of --record,\n"
    "--screenshot and shot lines stay where paint16 was started.\n"
    "\n"
    "Exit status: 1 after Exit or closing the window, 0 when a replay runs out\n"
    "of input, 0 after --export or --import, 2 for a bad command line, script,\n"
    "picture or PNG.\n";

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  bool timelapse_delay = false;  // given, even as the default
  std::size_t i = 0;
  // The argument after the option at i.
  const auto operand = [&](const std::string& option) -> std::string {
    if (i + 1 >= args.size()) throw UsageError(option + " needs an argument");
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line.mode = Mode::kHelp;
      return line;
    } else if (arg == "--version") {
      line.mode = Mode::kVersion;
      return line;
    } else if (arg == "--replay") {
      choose_mode(line, Mode::kReplay, arg);
      line.replay_script = operand(arg);
    } else if (arg == "--screenshot") {
      line.screenshot = operand(arg);
    } else if (arg == "--record") {
      line.record_script = operand(arg);
    } else if (arg == "--scale") {
      line.window.scale = parse_scale(operand(arg));
    } else if (arg == "--fullscreen") {
      line.window.fullscreen = true;
    } else if (arg == "--export" || arg == "--import") {
      choose_mode(line, arg == "--export" ? Mode::kExport : Mode::kImport, arg);
      line.convert_from = operand(arg);
      line.convert_to = operand(arg);
    } else if (arg == "--timelapse") {
      line.timelapse = operand(arg);
    } else if (arg == "--timelapse-reads") {
      line.timelapse_reads = parse_count(arg, operand(arg), 1, kMaxTimelapseReads);
    } else if (arg == "--timelapse-delay") {
      line.timelapse_delay_ms = static_cast<int>(parse_count(arg, operand(arg), 0, kMaxTimelapseDelayMs));
      timelapse_delay = true;
    } else if (arg == "--dither") {
      line.dither = true;
    } else if (arg == "--stats") {
      line.stats = true;
    } else if (!arg.starts_with("-")) {
      if (line.picture) throw UsageError("one PICTURE at most, not \"" + *line.picture + "\" and \"" + arg + "\"");
      line.picture = arg;
    } else {
      throw UsageError("unknown argument \"" + arg + "\"");
    }
  }
  if (line.picture && line.mode != Mode::kWindow && line.mode != Mode::kReplay) {
    throw UsageError("PICTURE \"" + *line.picture + "\" cannot be combined with " + line.mode_option);
  }
  if (!line.screenshot.empty() && line.mode != Mode::kReplay) {
    throw UsageError("--screenshot works only with --replay");
  }
  if (!line.timelapse.empty() && line.mode != Mode::kReplay) {
    throw UsageError("--timelapse works only with --replay");
  }
  if ((line.timelapse_reads != 0 || timelapse_delay) && line.timelapse.empty()) {
    throw UsageError("--timelapse-reads and --timelapse-delay work only with --timelapse");
  }
  if (line.dither && line.mode != Mode::kImport) {
    throw UsageError("--dither works only with --import");
  }
  const bool window_options = !line.record_script.empty() || line.window.scale != 0 || line.window.fullscreen;
  if (window_options && line.mode != Mode::kWindow) {
    throw UsageError("--record, --scale and --fullscreen work only in the window, not with " +
                     line.mode_option);
  }
  return line;
}

}  // namespace paint16
