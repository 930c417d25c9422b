#include "cli.h"

#include <charconv>

namespace paint16 {
namespace {

constexpr int kMaxScale = 16;
constexpr long kMaxTimelapseReads = 1'000'000'000;
// A GIF holds a frame's delay in hundredths of a second, 16 bits.
constexpr long kMaxTimelapseDelayMs = 655'350;

// The number is written to *scale before its range is tested, so after a failure *scale may hold a
// refused value such as 17; the caller then gives up the whole line.
Status parse_scale(const std::string& text, int* scale) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *scale);
  if (error != std::errc() || end != text.data() + text.size() || *scale < 1 || *scale > kMaxScale) {
    return fail("--scale wants a whole number from 1 to " + std::to_string(kMaxScale) + ", not \"" + text + "\"");
  }
  return done();
}

// The whole number from least to most that `option` was given, in *value.
Status parse_count(const std::string& option, const std::string& text, long least, long most, long* value) {
  // from_chars stops at the first character that is no digit, so "12x" yields 12 and only the end
  // test refuses it. Empty text, a leading space or plus sign, and a number too large for a long
  // come back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (error != std::errc() || end != text.data() + text.size() || *value < least || *value > most) {
    return fail(option + " wants a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                ", not \"" + text + "\"");
  }
  return done();
}

// Mode::kWindow doubles as "no mode chosen yet", so a second mode option fails even when it
// repeats the first. The option is stored as it was typed because later messages name it.
Status choose_mode(CommandLine& line, Mode mode, std::string_view option) {
  if (line.mode != Mode::kWindow) return fail(std::string(option) + " cannot be combined with " + line.mode_option);
  line.mode = mode;
  line.mode_option = option;
  return done();
}

// The checks across options, once all are read.
Status check_combination(const CommandLine& line, bool timelapse_delay) {
  if (line.picture && line.mode != Mode::kWindow && line.mode != Mode::kReplay) {
    return fail("PICTURE \"" + *line.picture + "\" cannot be combined with " + line.mode_option);
  }
  if (!line.screenshot.empty() && line.mode != Mode::kReplay) return fail("--screenshot works only with --replay");
  if (!line.timelapse.empty() && line.mode != Mode::kReplay) return fail("--timelapse works only with --replay");
  if ((line.timelapse_reads != 0 || timelapse_delay) && line.timelapse.empty()) {
    return fail("--timelapse-reads and --timelapse-delay work only with --timelapse");
  }
  if (line.dither && line.mode != Mode::kImport) return fail("--dither works only with --import");
  if (!line.link_page.empty() && line.mode != Mode::kLink) return fail("--page works only with --link");
  const bool window_options = !line.record_script.empty() || line.window.scale != 0 || line.window.fullscreen;
  if (window_options && line.mode != Mode::kWindow) {
    return fail("--record, --scale and --fullscreen work only in the window, not with " + line.mode_option);
  }
  return done();
}

}  // namespace

const std::string_view kUsage =
    "Usage: paint16 [--scale N] [--fullscreen] [--record SCRIPT] [--stats] [PICTURE]\n"
    "       paint16 --replay SCRIPT [--screenshot FILE] [--timelapse OUT.gif\n"
    "               [--timelapse-reads N] [--timelapse-delay MS]] [--stats] [PICTURE]\n"
    "       paint16 --export PICTURE OUT.png | --import IN.png PICTURE [--dither]\n"
    "       paint16 --link SCRIPT [--page URL] [PICTURE...]\n"
    "       paint16 --help | --version\n"
    "\n"
    "Without a mode, paint16 opens its window; Alt+Enter switches full screen.\n"
    "While it waits for a press, Ctrl+Z undoes and Ctrl+Y or Ctrl+Shift+Z redo.\n"
    "  --scale N          window of N times 640x480 (default: the largest that fits)\n"
    "  --fullscreen       start in full screen\n"
    "  --record SCRIPT    write every mouse and key read, undo and redo to SCRIPT\n"
    "  --replay SCRIPT    run headless on the mouse reads and keys of SCRIPT; SCRIPT\n"
    "                     may be a session link, or a file that holds one: it\n"
    "                     replays in a directory of its own with its pictures\n"
    "  --screenshot FILE  with --replay: write the final screen to FILE as PNG\n"
    "  --timelapse OUT.gif  with --replay: write the session's screen as an animated\n"
    "                     GIF, a frame each time a step of the picture (as undo\n"
    "                     counts them) ends, undo and redo too\n"
    "  --timelapse-reads N  also a frame every N mouse reads that changed the screen\n"
    "  --timelapse-delay MS  milliseconds between frames (100); the last shows 2 s\n"
    "  --stats            at exit, print the reads, frames and waiting time\n"
    "  --export PICTURE OUT.png  write a picture file as a 549x359 PNG\n"
    "  --import IN.png PICTURE   turn an image (PNG, JPEG, GIF, BMP, WebP or TIFF,\n"
    "                     of up to 4096x4096 pixels in all) into a picture file:\n"
    "                     a 549x359 one as it is, a larger one reduced to fit,\n"
    "                     centred on white, transparency on white\n"
    "  --dither           with --import: Floyd-Steinberg dithering to the 16 colours\n"
    "                     rather than each pixel's nearest colour\n"
    "  --link SCRIPT [PICTURE...]  print a link that replays the recording SCRIPT\n"
    "                     in the page, its Loads finding the PICTUREs by name;\n"
    "                     the session is in the link's fragment (#s=, format\n"
    "                     version 1), which no server is sent\n"
    "  --page URL         with --link: the page's address (http://127.0.0.1:8016/,\n"
    "                     what make run-web serves)\n"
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

Result<CommandLine> parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  bool timelapse_delay = false;  // given, even as the default
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the argument after the option into *to.
    const auto operand = [&](std::string* to) -> Status {
      if (i + 1 >= args.size()) return fail(arg + " needs an argument");
      *to = args[++i];
      return done();
    };
    std::string text;
    Status taken;
    if (arg == "--help" || arg == "-h") {
      line.mode = Mode::kHelp;
      return line;
    } else if (arg == "--version") {
      line.mode = Mode::kVersion;
      return line;
    } else if (arg == "--replay") {
      taken = choose_mode(line, Mode::kReplay, arg);
      if (taken) taken = operand(&line.replay_script);
    } else if (arg == "--screenshot") {
      taken = operand(&line.screenshot);
    } else if (arg == "--record") {
      taken = operand(&line.record_script);
    } else if (arg == "--scale") {
      taken = operand(&text);
      if (taken) taken = parse_scale(text, &line.window.scale);
    } else if (arg == "--fullscreen") {
      line.window.fullscreen = true;
    } else if (arg == "--export" || arg == "--import") {
      taken = choose_mode(line, arg == "--export" ? Mode::kExport : Mode::kImport, arg);
      if (taken) taken = operand(&line.convert_from);
      if (taken) taken = operand(&line.convert_to);
    } else if (arg == "--link") {
      taken = choose_mode(line, Mode::kLink, arg);
      if (taken) taken = operand(&line.link_script);
    } else if (arg == "--page") {
      taken = operand(&line.link_page);
    } else if (arg == "--timelapse") {
      taken = operand(&line.timelapse);
    } else if (arg == "--timelapse-reads") {
      taken = operand(&text);
      if (taken) taken = parse_count(arg, text, 1, kMaxTimelapseReads, &line.timelapse_reads);
    } else if (arg == "--timelapse-delay") {
      long delay = 0;
      taken = operand(&text);
      if (taken) taken = parse_count(arg, text, 0, kMaxTimelapseDelayMs, &delay);
      line.timelapse_delay_ms = static_cast<int>(delay);
      timelapse_delay = true;
    } else if (arg == "--dither") {
      line.dither = true;
    } else if (arg == "--stats") {
      line.stats = true;
    } else if (!arg.starts_with("-")) {
      line.link_pictures.push_back(arg);
    } else {
      return fail("unknown argument \"" + arg + "\"");
    }
    if (!taken) return taken.failure();
  }
  // --link takes any number of pictures; every other mode one at most.
  if (line.mode != Mode::kLink) {
    if (line.link_pictures.size() > 1) {
      return fail("one PICTURE at most, not \"" + line.link_pictures[0] + "\" and \"" + line.link_pictures[1] + "\"");
    }
    if (!line.link_pictures.empty()) line.picture = line.link_pictures[0];
    line.link_pictures.clear();
  }
  if (Status checked = check_combination(line, timelapse_delay); !checked) return checked.failure();
  return line;
}

}  // namespace paint16
