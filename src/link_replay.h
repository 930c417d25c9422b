// Session links on the command line: `--replay LINK` replays one in a
// directory of its own, and `--link SCRIPT [PICTURE...]` makes one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "devices/replay_device.h"
#include "io/picture_file.h"

namespace paint16 {

// A link made ready to replay: its script, the picture the session opened
// with, and the replay's own directory, where its Loads find the pictures
// it carries and its Saves go, so that none of the user's files is read or
// written.
struct LinkReplay {
  std::unique_ptr<ReplayDevice> device;
  std::optional<PathPicture> opened;
  std::string directory;
};

// Decodes `link` and makes its directory, with the pictures there from the
// start; the later ones come as the session's picture reads ask for them.
// `final_shot` as for ReplayDevice. Fails with a message for a bad link.
Result<LinkReplay> open_link_replay(const std::string& link, const std::string& final_shot);
// After the session: the replay's directory and all it holds are removed.
void close_link_replay(LinkReplay& replay);

// The link for the replay script at `script` and the picture files at
// `pictures`, which its Loads find by their names, to the page `page`;
// warns on standard error of the shot lines it leaves out.
Result<std::string> make_link(const std::string& script, const std::vector<std::string>& pictures,
                              const std::string& page);

}  // namespace paint16
