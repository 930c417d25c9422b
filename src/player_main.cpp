// The page's session player: a shared session replayed by a program of its
// own, beside the page's. Its pictures live in its own memory alone (its
// picture store, web/player_store.js, keeps nothing), so a Save or Load in
// the session never reaches the user's stored pictures. Each call replays
// the session from the start, to any point.
#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/layout.h"
#include "base/state.h"
#include "devices/replay_device.h"
#include "devices/session_link.h"
#include "devices/timelapse_device.h"
#include "devices/timelapse_gif.h"
#include "history/undo_history.h"
#include "io/pixel_stream.h"
#include "io/scratch_file.h"
#include "io/picture_file.h"
#include "platform/device.h"
#include "platform/file_name.h"
#include "platform/graphics.h"
#include "platform/picture_store.h"
#include "shell/main_loop.h"

namespace {

using namespace paint16;

constexpr const char* kDirectory = "/session";

// The session opened, and what the last call made.
struct Player {
  std::vector<std::uint8_t> payload;
  std::uint64_t reads = 0;
  std::vector<double> step_ends;  // the read after which each step ended
  std::string message;
  std::vector<std::uint8_t> rgba;     // the screen
  std::vector<std::uint8_t> picture;  // the canvas as a picture file
  std::vector<std::uint8_t> gif;      // the timelapse, as --timelapse writes it
};
Player player;

void clear_directory() {
  if (DIR* dir = ::opendir(kDirectory)) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((std::string(kDirectory) + "/" + name).c_str());
    }
    ::closedir(dir);
  }
  ::mkdir(kDirectory, 0700);
}

void keep_screen() {
  player.rgba.resize(std::size_t{kScreenWidth} * kScreenHeight * 4);
  const std::uint8_t* screen = framebuffer().data();
  for (std::size_t i = 0; i < std::size_t{kScreenWidth} * kScreenHeight; ++i) {
    const Rgb c = kPalette[screen[i] & 15];
    player.rgba[4 * i] = c.r;
    player.rgba[4 * i + 1] = c.g;
    player.rgba[4 * i + 2] = c.b;
    player.rgba[4 * i + 3] = 255;
  }
  player.picture = encode_rect(kPictureRect);
}

// Replays the session's first `reads` reads; with `steps`, notes where
// each step ends, with `frames` takes the timelapse. False with a message.
bool replay(std::uint64_t reads, bool steps, bool frames) {
  Result<LinkSession> session = decode_link_payload(player.payload, reads);
  if (!session) {
    player.message = session.message();
    return false;
  }
  Result<std::unique_ptr<ReplayDevice>> parsed = ReplayDevice::from_text(session->script, "the session");
  if (!parsed) {
    player.message = parsed.message();
    return false;
  }
  clear_directory();
  if (::chdir(kDirectory) != 0) return false;
  std::optional<PathPicture> opened;
  for (const LinkPicture& p : session->pictures) {
    if (p.when == kLinkOpened) opened = PathPicture{"", name_for_file(p.file_name).value_or(""), decode_picture(p.bytes)};
  }
  if (Status placed = place_link_pictures(session->pictures, kDirectory); !placed) {
    player.message = placed.message();
    return false;
  }
  ReplayDevice* script = parsed->get();
  std::unique_ptr<Device> device = std::move(*parsed);
  TimelapseDevice* timelapse = nullptr;
  if (frames) {
    auto taking = std::make_unique<TimelapseDevice>(std::move(device), kTimelapseDelayMs, 0);
    timelapse = taking.get();
    device = std::move(taking);
  }
  if (steps) player.step_ends.clear();
  set_step_listener([=] {
    if (timelapse != nullptr) timelapse->step_ended();
    if (steps) player.step_ends.push_back(static_cast<double>(script->reads_taken()));
  });
  set_device(std::move(device));
  run_program(opened ? &*opened : nullptr);
  set_step_listener(nullptr);
  set_picture_listener(nullptr);
  keep_screen();
  if (timelapse != nullptr) {
    timelapse->finish();
    player.gif.clear();
    encode_timelapse_gif(timelapse->finished_frames(), &player.gif, /*workers=*/0);
  }
  set_device(nullptr);
  remove_scratch_directory();
  return true;
}

}  // namespace

extern "C" {

// Opens a link's payload: 1 when it is whole and within its bounds, else 0
// and the reason in player_message().
EMSCRIPTEN_KEEPALIVE int player_open(const std::uint8_t* payload, int size) {
  player = Player{};
  const std::span<const std::uint8_t> bytes(payload, static_cast<std::size_t>(size));
  const Result<LinkSession> session = decode_link_payload(bytes);
  if (!session) {
    player.message = session.message();
    return 0;
  }
  player.payload.assign(bytes.begin(), bytes.end());
  player.reads = session->total_reads;
  return 1;
}

// Opens a replay script (a recording) as a session without pictures.
EMSCRIPTEN_KEEPALIVE int player_open_script(const char* text, int size) {
  const Result<std::vector<std::uint8_t>> payload =
      encode_link_payload(std::string_view(text, static_cast<std::size_t>(size)), "the recording", {});
  if (!payload) {
    player = Player{};
    player.message = payload.message();
    return 0;
  }
  return player_open(payload->data(), static_cast<int>(payload->size()));
}

EMSCRIPTEN_KEEPALIVE const char* player_message() { return player.message.c_str(); }
EMSCRIPTEN_KEEPALIVE double player_reads() { return static_cast<double>(player.reads); }

// Replays the whole session and notes its steps; their number, or -1.
EMSCRIPTEN_KEEPALIVE int player_find_steps() {
  return replay(player.reads, true, false) ? static_cast<int>(player.step_ends.size()) : -1;
}
EMSCRIPTEN_KEEPALIVE double player_step_end(int i) { return player.step_ends.at(static_cast<std::size_t>(i)); }

// Replays the session's first `reads` reads: the screen as RGBA, or null.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* player_show(double reads) {
  return replay(static_cast<std::uint64_t>(reads), false, false) ? player.rgba.data() : nullptr;
}

// The canvas of the last screen shown, as a picture file; its size in player_size().
EMSCRIPTEN_KEEPALIVE const std::uint8_t* player_picture() { return player.picture.data(); }
EMSCRIPTEN_KEEPALIVE int player_picture_size() { return static_cast<int>(player.picture.size()); }

// The whole session's timelapse GIF; its size in player_gif_size().
EMSCRIPTEN_KEEPALIVE const std::uint8_t* player_timelapse() {
  return replay(player.reads, false, true) ? player.gif.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int player_gif_size() { return static_cast<int>(player.gif.size()); }

}  // extern "C"
