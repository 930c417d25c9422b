// paint16: the paint program in a window, or headless from a replay script.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/recording_device.h"
#include "platform/replay_device.h"
#include "platform/window_device.h"
#include "files/png_exchange.h"
#include "shell/main_loop.h"

namespace {

using namespace paint16;

constexpr int kStatusBadUsage = 2;  // also a bad script, or no window to be had
constexpr int kMaxScale = 16;

constexpr std::string_view kUsage =
    "Usage: paint16 [--scale N] [--fullscreen] [--record SCRIPT] [--stats]\n"
    "       paint16 --replay SCRIPT [--screenshot FILE] [--stats]\n"
    "       paint16 --export PICTURE OUT.png | --import IN.png PICTURE\n"
    "       paint16 --help | --version\n"
    "\n"
    "Without a mode, paint16 opens its window; Alt+Enter switches full screen.\n"
    "  --scale N          window of N times 640x480 (default: the largest that fits)\n"
    "  --fullscreen       start in full screen\n"
    "  --record SCRIPT    write every mouse and key read to SCRIPT, for --replay\n"
    "  --replay SCRIPT    run headless on the mouse reads and keys of SCRIPT\n"
    "  --screenshot FILE  with --replay: write the final screen to FILE as PNG\n"
    "  --stats            at exit, print the reads, frames and waiting time\n"
    "  --export PICTURE OUT.png  write a picture file as a 549x359 PNG\n"
    "  --import IN.png PICTURE   turn a 549x359 PNG into a picture file\n"
    "\n"
    "Exit status: 1 after Exit or closing the window, 0 when a replay runs out\n"
    "of input, 0 after --export or --import, 2 for a bad command line, script,\n"
    "picture or PNG.\n";

// What to do; each mode has its own run_ routine below.
enum class Mode { kWindow, kReplay, kHelp, kVersion, kExport, kImport };

struct CommandLine {
  Mode mode = Mode::kWindow;
  std::string mode_option;  // the option that chose the mode, for messages
  std::string replay_script;
  std::string screenshot;
  std::string record_script;
  std::string convert_from;  // --export and --import: what is read
  std::string convert_to;    // and what is written
  WindowOptions window;
  bool stats = false;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int parse_scale(const std::string& text) {
  int scale = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  if (error != std::errc() || end != text.data() + text.size() || scale < 1 || scale > kMaxScale) {
    throw UsageError("--scale wants a whole number from 1 to " + std::to_string(kMaxScale) + ", not \"" +
                     text + "\"");
  }
  return scale;
}

void choose_mode(CommandLine& line, Mode mode, std::string_view option) {
  if (line.mode != Mode::kWindow) {
    throw UsageError(std::string(option) + " cannot be combined with " + line.mode_option);
  }
  line.mode = mode;
  line.mode_option = option;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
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
    } else if (arg == "--stats") {
      line.stats = true;
    } else {
      throw UsageError("unknown argument \"" + arg + "\"");
    }
  }
  if (!line.screenshot.empty() && line.mode != Mode::kReplay) {
    throw UsageError("--screenshot works only with --replay");
  }
  const bool window_options = !line.record_script.empty() || line.window.scale != 0 || line.window.fullscreen;
  if (window_options && line.mode != Mode::kWindow) {
    throw UsageError("--record, --scale and --fullscreen work only in the window, not with " +
                     line.mode_option);
  }
  return line;
}

// Runs the program on the device until the session ends; the exit status.
int run_session(std::unique_ptr<Device> device) {
  set_device(std::move(device));
  try {
    return run_program();
  } catch (const SessionEnd& end) {
    return end.status;
  }
}

int run_window(const CommandLine& line) {
  WindowDevice* shown = nullptr;
  const auto open_window = [&]() -> std::unique_ptr<Device> {
    auto window = WindowDevice::open(line.window);
    shown = window.get();
    return window;
  };
  std::unique_ptr<Device> device;
  RecordingDevice* recorder = nullptr;
  try {
    if (line.record_script.empty()) {
      device = open_window();
    } else {
      auto recording = std::make_unique<RecordingDevice>(line.record_script, open_window);
      recorder = recording.get();
      device = std::move(recording);
    }
  } catch (const WindowError& error) {
    std::cerr << "paint16: " << error.what() << '\n';
    return kStatusBadUsage;
  } catch (const RecordingError& error) {
    std::cerr << "paint16: " << error.what() << '\n';
    return kStatusBadUsage;
  }
  int status = run_session(std::move(device));
  if (line.stats) {
    const WindowStats& stats = shown->stats();
    std::fprintf(stderr, "paint16: %zu mouse reads, %zu key reads, %zu frames presented, %.3f s waiting\n",
                 stats.mouse_reads, stats.key_reads, stats.frames_presented, stats.seconds_waiting);
  }
  if (recorder != nullptr && !recorder->flush()) {
    std::cerr << "paint16: cannot write " << recorder->path() << '\n';
    status = kStatusBadUsage;
  }
  set_device(nullptr);  // closes the window and the script
  return status;
}

int run_replay(const CommandLine& line) {
  std::unique_ptr<ReplayDevice> replay;
  try {
    replay = ReplayDevice::from_file(line.replay_script, line.screenshot);
  } catch (const ScriptError& error) {
    std::cerr << error.what() << '\n';
    return kStatusBadUsage;
  }
  const ReplayDevice* script = replay.get();
  const int status = run_session(std::move(replay));
  if (line.stats) {
    std::fprintf(stderr, "paint16: %zu mouse reads, %zu key reads\n", script->mouse_reads(),
                 script->key_reads());
  }
  set_device(nullptr);
  return status;
}

}  // namespace

// For sanitizer builds: the D-Bus library that SDL starts keeps its read
// buffer to the end of the process; that is none of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  CommandLine line;
  try {
    line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    std::cerr << "paint16: " << error.what() << "\nTry \"paint16 --help\".\n";
    return kStatusBadUsage;
  }
  switch (line.mode) {
    case Mode::kHelp:
      std::cout << kUsage;
      return 0;
    case Mode::kVersion:
      std::cout << "paint16 " << PAINT16_VERSION << '\n';
      return 0;
    case Mode::kReplay:
      return run_replay(line);
    case Mode::kWindow:
      return run_window(line);
    case Mode::kExport:
    case Mode::kImport: {
      std::string error;
      const bool ok = line.mode == Mode::kExport ? export_picture_png(line.convert_from, line.convert_to, &error)
                                                 : import_picture_png(line.convert_from, line.convert_to, &error);
      if (ok) return 0;
      std::cerr << "paint16: " << error << '\n';
      return kStatusBadUsage;
    }
  }
  return kStatusBadUsage;
}
