/*
 * Saves screen rectangles both in memory and as files in a private directory that belongs to one
 * process. save_rect reads the pixels and gets the directory from scratch_directory, which makes
 * it on first use; restoring works from the copy in memory, so a failed write does not lose the
 * picture. The global `scratch` ties the path to its owner's process id and to the marks by which
 * a signal handler can remove it, while a normal exit removes it through atexit.
 */
#include "storage/scratch_file.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "storage/file_io.h"
#include "storage/leftovers.h"
#include "storage/pixel_stream.h"

namespace paint16 {

namespace {

constexpr const char* kScratchNames[] = {kWorkFile, kRegionFile, kPromptBackgroundFile};
constexpr std::size_t kScratchCount = std::size(kScratchNames);

// The scratch directory and what would remove it should a signal end the
// program; `owner` tells a forked child that the directory is not its own.
struct ScratchDirectory {
  std::string path;
  pid_t owner = 0;
  Leftover directory_mark = kNoLeftover;
  Leftover file_marks[kScratchCount] = {kNoLeftover, kNoLeftover, kNoLeftover};
};

ScratchDirectory scratch;

// A new private directory under `base`; empty when it cannot be made there.
std::string make_private_directory(const std::string& base) {
  // An unset variable arrives as an empty string and is refused like a relative path, which would
  // change its meaning with the current directory.
  if (base.empty() || base.front() != '/') return "";
  std::string templ = base + "/paint16-XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr) return "";
  return templ;
}

std::string system_temp_directory() {
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  return ec ? "/tmp" : dir;
}

void remove_at_exit() { remove_scratch_directory(); }

}  // namespace

const std::string& scratch_directory() {
  // A forked child inherits the path but has another process id, so it goes on to make its own
  // directory.
  if (!scratch.path.empty() && scratch.owner == ::getpid()) return scratch.path;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = make_private_directory(runtime != nullptr ? runtime : "");
  if (dir.empty()) dir = make_private_directory(system_temp_directory());
  if (dir.empty()) {
    scratch = {};
    return scratch.path;
  }
  // Being static, this registers the handler once, even if the directory is removed and made
  // again.
  static const bool at_exit_registered = std::atexit(remove_at_exit) == 0;
  (void)at_exit_registered;
  scratch = {dir, ::getpid()};
  scratch.directory_mark = mark_leftover(dir, LeftoverKind::kDirectory);
  for (std::size_t i = 0; i < kScratchCount; ++i) {
    // Marked before the files exist, so a signal during their first write already finds them.
    scratch.file_marks[i] = mark_leftover(dir + "/" + kScratchNames[i], LeftoverKind::kFile);
  }
  return scratch.path;
}

void remove_scratch_directory() {
  if (scratch.path.empty() || scratch.owner != ::getpid()) return;
  // The files go first, since rmdir removes only an empty directory.
  for (std::size_t i = 0; i < kScratchCount; ++i) {
    ::unlink((scratch.path + "/" + kScratchNames[i]).c_str());
    unmark_leftover(scratch.file_marks[i]);
  }
  ::rmdir(scratch.path.c_str());
  unmark_leftover(scratch.directory_mark);
  scratch = {};
}

SavedRect save_rect(const char* name, const Rect& r) {
  SavedRect saved{"", r, read_rect_pixels(r), false};
  const std::string& dir = scratch_directory();
  if (!dir.empty()) {
    saved.file = dir + "/" + name;
    std::string error;
    saved.written = write_private_file(saved.file, encode_pixels(saved.colours), &error);
  }
  return saved;
}

const std::vector<std::uint8_t>& load_saved_pixels(const SavedRect& saved) { return saved.colours; }

void restore_rect(const SavedRect& saved) { draw_rect_pixels(saved.rect, saved.colours); }

}  // namespace paint16
