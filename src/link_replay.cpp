#include "link_replay.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "devices/link_text.h"
#include "devices/session_link.h"
#include "io/pixel_stream.h"
#include "platform/file_name.h"
#include "platform/picture_store.h"

namespace paint16 {
namespace {

// A new directory, mode 0700, under $TMPDIR or /tmp.
Result<std::string> make_replay_directory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/paint16-link-XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) return fail("cannot make a directory for the link's replay: " + std::string(std::strerror(errno)));
  return path;
}

}  // namespace

Result<LinkReplay> open_link_replay(const std::string& link, const std::string& final_shot) {
  Result<std::vector<std::uint8_t>> payload = payload_of_link(link);
  if (!payload) return fail(payload.message());
  Result<LinkSession> session = decode_link_payload(*payload);
  if (!session) return fail(session.message());
  Result<std::unique_ptr<ReplayDevice>> device = ReplayDevice::from_text(session->script, "link", final_shot);
  if (!device) return fail(device.message());
  Result<std::string> directory = make_replay_directory();
  if (!directory) return fail(directory.message());
  LinkReplay replay{std::move(*device), std::nullopt, *directory};
  for (const LinkPicture& p : session->pictures) {
    if (p.when == kLinkOpened) {
      replay.opened = PathPicture{"", name_for_file(p.file_name).value_or(""), decode_picture(p.bytes)};
    }
  }
  if (Status placed = place_link_pictures(session->pictures, replay.directory); !placed) {
    close_link_replay(replay);
    return fail(placed.message());
  }
  return replay;
}

void close_link_replay(LinkReplay& replay) {
  set_picture_listener(nullptr);
  std::error_code ignored;
  if (!replay.directory.empty()) std::filesystem::remove_all(replay.directory, ignored);
  replay.directory.clear();
}

Result<std::string> make_link(const std::string& script, const std::vector<std::string>& pictures,
                              const std::string& page) {
  std::vector<LinkPicture> carried;
  for (const std::string& path : pictures) {
    Result<PathPicture> picture = read_picture_path(path);
    if (!picture) return fail(picture.message());
    carried.push_back(LinkPicture{kLinkInFolder, file_name_for(picture->name), encode_pixels(picture->pixels)});
  }
  std::size_t shots = 0;
  Result<std::vector<std::uint8_t>> payload = encode_link_file(script, carried, &shots);
  if (!payload) return fail(payload.message());
  if (shots > 0) {
    std::cerr << "paint16: " << script << ": " << shots << " shot line" << (shots == 1 ? " is" : "s are")
              << " left out of the link, which writes no file\n";
  }
  return link_for_payload(*payload, page);
}

}  // namespace paint16
