// paint16 in the browser: the program on the page's canvas, its current
// directory the pictures kept in the browser's storage, and the page's
// requests for the picture list, uploads, downloads and PNG files.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/layout.h"
#include "base/state.h"
#include "io/picture_file.h"
#include "menu/png_exchange.h"
#include "platform/device.h"
#include "history/undo_history.h"
#include "platform/file_name.h"
#include "platform/output_file.h"
#include "platform/picture_store.h"
#include "platform/png_io.h"
#include "devices/session_link.h"
#include "devices/timelapse_device.h"
#include "devices/timelapse_gif.h"
#include "devices/web_device.h"
#include "shell/main_loop.h"
#include "io/file_io.h"
#include "io/pixel_stream.h"

namespace {

using namespace paint16;

// The directory the page fills from the browser's storage; the program runs in it.
constexpr const char* kPictureDirectory = "/pictures";

// True when Load can open the picture file `file_name` (UTF-8, as the page
// names it): its name is 1 to 7 characters that name entry takes, control
// codes included (a Ctrl+letter typed into the prompt), but not the Enter
// that ends it.
bool loadable(const std::string& file_name) {
  const std::optional<std::string> name = name_for_file(file_name);
  if (!name || name->empty() || name->size() > kNameCapacity || !is_picture_name(*name)) return false;
  return std::none_of(name->begin(), name->end(), [](char c) { return c == '\r'; });
}

// Why the page may not give a picture this name, or empty when it may.
std::string name_problem(const std::string& file_name) {
  if (loadable(file_name)) return "";
  return "\"" + file_name + "\" cannot be a picture name: Load takes 1 to " + std::to_string(kNameCapacity) +
         " characters of Latin-1, without \"/\" and not \".\" or \"..\"";
}

// The picture files of the current directory, by name: what Load can open.
std::vector<std::string> picture_names() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    const std::string name = entry->d_name;
    if (loadable(name) && ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

PageAnswer failed(std::string message) { return {false, std::move(message)}; }

// Where the page leaves a picture to open at start-up (Edit a copy in the player).
constexpr const char* kOpeningPicture = "/opening.picture";

// What a shared link carries besides the recording: the picture the session
// opened with, and what a picture read of the session found where its
// replay would find something else. The replay makes what the session's
// own Saves wrote, so a Load of that is not carried. What the page's own
// requests keep and read (an upload, an export) is none of the session's.
struct SharedPictures {
  std::vector<LinkPicture> pictures;
  std::map<std::string, std::vector<std::uint8_t>> replay_has;  // the files the replay holds, as far as known
  std::uint64_t reads = 0;
  bool answering = false;
};
SharedPictures shared;

void note_picture(PictureAccess access, const std::string& file_name) {
  if (shared.answering) return;
  if (access == PictureAccess::kFetched) ++shared.reads;
  auto bytes = read_file_front(file_name, kPicturePixels * kMaxBytesPerPixel, Links::follow);
  if (!bytes) return;
  const auto known = shared.replay_has.find(file_name);
  const bool replay_has_it = known != shared.replay_has.end() && known->second == *bytes;
  if (access == PictureAccess::kFetched && !replay_has_it) {
    shared.pictures.push_back(LinkPicture{kLinkBeforeRead + shared.reads, file_name, *bytes});
  }
  shared.replay_has[file_name] = std::move(*bytes);
}

// The session so far as a link's payload, in the file at `path`.
PageAnswer write_link_payload(const WebDevice& device, const std::string& path) {
  const Result<std::vector<std::uint8_t>> payload = encode_link_payload(device.recording(), "the session", shared.pictures);
  if (!payload) return failed(payload.message());
  if (const Status written = write_output_file(path, *payload, /*sync=*/false); !written) return failed(written.message());
  return {true, path};
}

// The picture the page left to open at start-up, once: shown under no name, so that Save asks for one.
std::optional<PathPicture> take_opening_picture() {
  auto bytes = read_file_front(kOpeningPicture, kPicturePixels * kMaxBytesPerPixel, Links::refuse);
  if (!bytes) return std::nullopt;
  ::unlink(kOpeningPicture);
  PathPicture picture{"", kNoName, decode_picture(*bytes)};
  shared.pictures.push_back(LinkPicture{kLinkOpened, kNoName, encode_pixels(picture.pixels)});
  return picture;
}

// The session's timelapse so far, the GIF that --timelapse writes of the
// same frames, encoded on the page's one thread.
PageAnswer write_timelapse_gif(const TimelapseDevice& timelapse, const std::string& path) {
  std::vector<std::uint8_t> gif;
  encode_timelapse_gif(timelapse.finished_frames(), &gif, /*workers=*/0);
  if (const Status written = write_output_file(path, gif, /*sync=*/false); !written) return failed(written.message());
  return {true, path};
}

// Copies the file at `from` (outside the current directory) into the
// picture `name`, replacing an earlier one only when the copy is complete
// and kept in the browser's storage.
PageAnswer store_upload(const std::string& from, const std::string& name) {
  if (const std::string problem = name_problem(name); !problem.empty()) return failed(problem);
  const std::size_t limit = kPicturePixels * kMaxBytesPerPixel;
  auto bytes = read_file_front(from, limit + 1, Links::refuse);
  if (!bytes) return failed("cannot read the uploaded file");
  if (bytes->size() > limit) return failed(from + " is larger than any picture file");
  Status stored = replace_file(name, *bytes, /*sync=*/true);
  if (stored) stored = keep_picture_file(name);
  if (!stored) return failed(stored.message());
  return {true, name};
}

// One request of the page: its verb first, then the verb's arguments.
PageAnswer answer(const WebDevice& device, const TimelapseDevice& timelapse, const PageRequest& request) {
  const std::vector<std::string>& w = request.words;
  const std::string verb = w.empty() ? "" : w[0];
  if (verb == "list" && w.size() == 1) {
    std::string text;
    for (const std::string& name : picture_names()) text += name + '\n';
    return {true, text};
  }
  if (verb == "recording" && w.size() == 1) return {true, device.recording()};
  if (verb == "upload" && w.size() == 3) return store_upload(w[1], w[2]);
  if (verb == "export" && w.size() == 3) {
    if (const std::string problem = name_problem(w[1]); !problem.empty()) return failed(problem);
    fetch_picture_file(w[1]);
    if (const Status exported = export_picture_png(w[1], w[2]); !exported) return failed(exported.message());
    return {true, w[2]};
  }
  if (verb == "import" && (w.size() == 3 || (w.size() == 4 && w[3] == "dither"))) {
    if (const std::string problem = name_problem(w[2]); !problem.empty()) return failed(problem);
    Status imported = import_picture_png(w[1], w[2], /*dither=*/w.size() == 4);
    if (imported) imported = keep_picture_file(w[2]);
    if (!imported) return failed(imported.message());
    return {true, w[2]};
  }
  if (verb == "timelapse" && w.size() == 2) return write_timelapse_gif(timelapse, w[1]);
  if (verb == "link" && w.size() == 2) return write_link_payload(device, w[1]);
  if (verb == "screenshot" && w.size() == 2) {
    if (const Status written = write_screenshot(w[1]); !written) return failed(written.message());
    return {true, w[1]};
  }
  return failed("unknown request \"" + verb + "\"");
}

}  // namespace

int main() {
  const std::optional<PathPicture> opening = take_opening_picture();
  if (::chdir(kPictureDirectory) != 0) std::perror(kPictureDirectory);
  set_picture_listener(note_picture);
  auto owned = std::make_unique<WebDevice>();
  WebDevice* web = owned.get();
  // The page's "timelapse GIF": the frames --timelapse takes, by default.
  auto timelapse = std::make_unique<TimelapseDevice>(std::move(owned), kTimelapseDelayMs, 0);
  TimelapseDevice* frames = timelapse.get();
  set_step_listener([frames] { frames->step_ended(); });
  web->set_request_handler([web, frames](const PageRequest& request) {
    shared.answering = true;
    PageAnswer answered = answer(*web, *frames, request);
    shared.answering = false;
    return answered;
  });
  set_device(std::move(timelapse));
  const int status = run_program(opening ? &*opening : nullptr);
  web->serve_after_session(status);
}
