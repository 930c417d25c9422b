// paint16: the paint program in a window, or headless from a replay script.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli.h"
#include "devices/link_text.h"
#include "io/picture_file.h"
#include "link_replay.h"
#include "menu/png_exchange.h"
#include "platform/device.h"
#include "devices/message_box.h"
#include "devices/recording_device.h"
#include "devices/replay_device.h"
#include "devices/timelapse_device.h"
#include "devices/timelapse_gif.h"
#include "devices/window_device.h"
#include "history/undo_history.h"
#include "platform/output_file.h"
#include "platform/signals.h"
#include "shell/main_loop.h"
#include "io/scratch_file.h"

namespace {

using namespace paint16;

// Moves to the directory of a picture from the command line, so that Save
// writes it back there; false with a message when that fails.
bool enter_picture_directory(const PathPicture* picture) {
  if (picture == nullptr || picture->directory.empty()) return true;
  if (::chdir(picture->directory.c_str()) == 0) return true;
  std::cerr << "paint16: cannot work in " << picture->directory << ": " << std::strerror(errno) << '\n';
  return false;
}

// Runs the program on the device until the session ends; the exit status.
int run_session(std::unique_ptr<Device> device, const PathPicture* picture) {
  set_device(std::move(device));
  const int status = run_program(picture);
  remove_scratch_directory();
  return status;
}

// The end of a window session: the --stats line, and the recording put in
// place; the exit status, `status` unless the recording fails.
int end_window_session(const CommandLine& line, const WindowStats& stats, RecordingDevice* recorder, int status) {
  if (line.stats) {
    std::fprintf(stderr,
                 "paint16: %zu mouse reads, %zu key reads, %zu frames presented, %zu rects presented, "
                 "%zu pixels presented, %.3f s waiting, input to screen %.1f ms mean %.1f ms max "
                 "%.2f ms median %.2f ms 99th percentile over %zu inputs, first frame at %.6f s\n",
                 stats.mouse_reads, stats.key_reads, stats.frames_presented, stats.rects_presented,
                 stats.pixels_presented, stats.seconds_waiting,
                 stats.latency_samples > 0 ? stats.latency_total_ms / static_cast<double>(stats.latency_samples) : 0.0,
                 stats.latency_max_ms, latency_percentile_ms(stats, 0.5), latency_percentile_ms(stats, 0.99),
                 stats.latency_samples, stats.first_frame_clock_s);
  }
  if (recorder != nullptr && !recorder->finish()) {
    std::cerr << "paint16: " << (recorder->error().empty() ? "cannot write the recording" : recorder->error()) << '\n';
    status = kStatusBadUsage;
  }
  return status;
}

int run_window(const CommandLine& line, const PathPicture* picture) {
  WindowStats stats;
  RecordingDevice* recorder = nullptr;
  WindowOptions options = line.window;
  // The display connection broke under the window, or a second signal cut it.
  options.end_at_once = [&] {
    const int status = end_window_session(line, stats, recorder, 1);
    remove_scratch_directory();
    std::fflush(nullptr);
    _exit(status);
  };
  // Why no window could be had, for a dialog as well as the message.
  std::string window_failure;
  const auto open_window = [&]() {
    Result<std::unique_ptr<Device>> window = open_window_device(options, &stats);
    if (!window) window_failure = window.message();
    return window;
  };
  std::unique_ptr<Device> device;
  if (line.record_script.empty()) {
    Result<std::unique_ptr<Device>> window = open_window();
    if (!window) {
      std::cerr << "paint16: " << window.message() << '\n';
      show_message_box(window.message());
      return kStatusBadUsage;
    }
    device = std::move(*window);
  } else {
    // The recording stays where paint16 was started, whatever directory a picture takes it to.
    std::string script = line.record_script;
    std::error_code failed;
    if (picture != nullptr && script != "-") script = std::filesystem::absolute(script, failed).string();
    if (failed) script = line.record_script;
    // A write that fails in the session is said in the window's dialog too.
    const auto report = [](const std::string& message) {
      std::cerr << "paint16: " << message << '\n';
      show_message_box(message);
    };
    Result<std::unique_ptr<RecordingDevice>> recording = RecordingDevice::open(script, open_window, report);
    if (!recording) {
      std::cerr << "paint16: " << recording.message() << '\n';
      if (!window_failure.empty()) show_message_box(window_failure);
      return kStatusBadUsage;
    }
    recorder = recording->get();
    device = std::move(*recording);
  }
  if (!enter_picture_directory(picture)) return kStatusBadUsage;
  const int status = end_window_session(line, stats, recorder, run_session(std::move(device), picture));
  set_device(nullptr);  // closes the window and the script
  return status;
}

int run_replay(const CommandLine& line, const PathPicture* picture, LinkReplay* link) {
  Result<std::unique_ptr<ReplayDevice>> parsed = fail("");
  if (link != nullptr) {
    parsed = std::move(link->device);
  } else {
    parsed = ReplayDevice::from_file(line.replay_script, line.screenshot);
  }
  if (!parsed) {
    std::cerr << parsed.message() << '\n';
    return kStatusBadUsage;
  }
  std::unique_ptr<ReplayDevice> replay = std::move(*parsed);
  const ReplayDevice* script = replay.get();
  std::string timelapse_path = line.timelapse;
  // A link replays in its own directory, as a picture's path takes the session to the picture's.
  PathPicture link_place;
  if (link != nullptr) {
    link_place.directory = link->directory;
    picture = link->opened ? &*link->opened : &link_place;
  }
  if (picture != nullptr) {
    std::error_code failed;
    const std::filesystem::path here = std::filesystem::current_path(failed);
    if (!failed) replay->keep_relative_paths_in(here.string());
    if (!failed && !timelapse_path.empty() && timelapse_path != "-" && !timelapse_path.starts_with('/')) {
      timelapse_path = (here / timelapse_path).string();
    }
  }
  std::unique_ptr<Device> device = std::move(replay);
  TimelapseDevice* timelapse = nullptr;
  OutputFile gif_file;
  Status gif_opened = done();
  std::optional<TimelapseGif> gif;  // compressed and written while the session replays
  if (!line.timelapse.empty()) gif_opened = gif_file.open(timelapse_path);
  if (!line.timelapse.empty() && gif_opened) {
    gif.emplace([&gif_file](std::span<const std::uint8_t> bytes) { gif_file.write(bytes); });
    auto frames = std::make_unique<TimelapseDevice>(std::move(device), line.timelapse_delay_ms, line.timelapse_reads,
                                                    [&gif](TimelapseFrame&& frame) { gif->add(frame); });
    timelapse = frames.get();
    set_step_listener([timelapse] { timelapse->step_ended(); });
    device = std::move(frames);
  }
  if (link != nullptr && link->opened) link->opened->directory = link->directory;
  if (!enter_picture_directory(picture)) return kStatusBadUsage;
  // A screenshot that could not be written fails the replay, Exit or not.
  int status = run_session(std::move(device), picture == &link_place ? nullptr : picture);
  if (script->shot_failed()) status = kStatusBadUsage;
  if (timelapse != nullptr) {
    set_step_listener(nullptr);
    timelapse->finish();
    gif->finish();
    gif_opened = gif_file.commit(/*sync=*/false);
  }
  if (!gif_opened) {
    std::cerr << "paint16: " << gif_opened.message() << '\n';
    status = kStatusBadUsage;
  }
  if (line.stats) {
    std::fprintf(stderr, "paint16: %zu mouse reads, %zu key reads\n", script->mouse_reads(),
                 script->key_reads());
  }
  set_device(nullptr);
  return status;
}

// A replay of a script, or of a session link (given, or in a file).
int run_replay_or_link(const CommandLine& line, const PathPicture* picture) {
  const Result<std::string> link_text = link_of_argument(line.replay_script);
  if (!link_text) {
    std::cerr << "paint16: " << link_text.message() << '\n';
    return kStatusBadUsage;
  }
  if (link_text->empty()) return run_replay(line, picture, nullptr);
  if (picture != nullptr) {
    std::cerr << "paint16: PICTURE \"" << *line.picture << "\" cannot be combined with a link, which carries its pictures\n";
    return kStatusBadUsage;
  }
  Result<LinkReplay> link = open_link_replay(*link_text, line.screenshot);
  if (!link) {
    std::cerr << "paint16: " << link.message() << '\n';
    return kStatusBadUsage;
  }
  const int status = run_replay(line, nullptr, &*link);
  // The session has left the directory for good; the program goes back to where it started.
  close_link_replay(*link);
  return status;
}

}  // namespace

// For sanitizer builds: the D-Bus library that SDL starts keeps its read
// buffer to the end of the process; that is none of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  // Before anything is written: a closed pipe or the file size limit fails a write, not the program.
  install_signal_handlers();
  const Result<CommandLine> parsed = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    std::cerr << "paint16: " << parsed.message() << "\nTry \"paint16 --help\".\n";
    return kStatusBadUsage;
  }
  const CommandLine& line = *parsed;
  // A picture is read and checked before any window opens.
  std::optional<PathPicture> picture;
  if (line.picture) {
    Result<PathPicture> read = read_picture_path(*line.picture);
    if (!read) {
      std::cerr << "paint16: " << read.message() << '\n';
      // Only the window is opened from a launcher; a replay is automation.
      if (line.mode == Mode::kWindow) show_message_box(read.message());
      return kStatusBadUsage;
    }
    picture = std::move(*read);
  }
  const PathPicture* opened = picture ? &*picture : nullptr;
  switch (line.mode) {
    case Mode::kHelp:
      std::cout << kUsage;
      return 0;
    case Mode::kVersion:
      std::cout << "paint16 " << PAINT16_VERSION << '\n';
      return 0;
    case Mode::kReplay:
      return run_replay_or_link(line, opened);
    case Mode::kLink: {
      const Result<std::string> link =
          make_link(line.link_script, line.link_pictures, line.link_page.empty() ? kDefaultLinkPage : line.link_page);
      if (!link) {
        std::cerr << "paint16: " << link.message() << '\n';
        return kStatusBadUsage;
      }
      std::cout << *link << '\n';
      return 0;
    }
    case Mode::kWindow:
      return run_window(line, opened);
    case Mode::kExport:
    case Mode::kImport: {
      const Status converted = line.mode == Mode::kExport
                                   ? export_picture_png(line.convert_from, line.convert_to)
                                   : import_picture_png(line.convert_from, line.convert_to, line.dither);
      if (converted) return 0;
      std::cerr << "paint16: " << converted.message() << '\n';
      return kStatusBadUsage;
    }
  }
  return kStatusBadUsage;
}
