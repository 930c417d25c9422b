#include "io/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/output_file.h"
#include "platform/signals.h"
#include "io/pixel_stream.h"

namespace paint16 {

namespace {

// A descriptor that only names a file; the browser's file system has no O_PATH.
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
constexpr int kPathOnly = O_PATH;
#else
constexpr int kPathOnly = O_RDONLY;
#endif

constexpr const char* kScratchNames[] = {kWorkFile, kRegionFile, kPromptBackgroundFile};
constexpr std::size_t kScratchCount = std::size(kScratchNames);

// The scratch directory, open as `fd` inside the directory open as
// `parent_fd` under `name`, and what would remove it should a signal end
// the program; `owner` tells a forked child that the directory is not its
// own.
struct ScratchDirectory {
  std::string path;
  std::string name;
  int parent_fd = -1;
  int fd = -1;
  pid_t owner = 0;
  Leftover directory_mark = kNoLeftover;
  Leftover file_marks[kScratchCount] = {kNoLeftover, kNoLeftover, kNoLeftover};
};

// The process's, not a session's: one directory serves every session of
// the program, a forked child must tell that it is not its own, and the
// removal at exit finds it here.
ScratchDirectory scratch;

// `base` when it is a directory that belongs to this user alone (mode
// 0700), as $XDG_RUNTIME_DIR must be; -1 otherwise.
int open_private_base(const char* base) {
  if (base == nullptr || base[0] != '/') return -1;
  const int fd = ::open(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Six letters and digits no neighbour can guess.
std::string random_letters() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (::getentropy(bytes, sizeof bytes) != 0) {
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
  }
  std::string out;
  for (const unsigned char b : bytes) out += kLetters[b % (sizeof kLetters - 1)];
  return out;
}

int open_own_directory(int parent, const std::string& name);

// A new private directory in the directory `parent`, opened without
// following a link; false when none can be made there, and then none is left.
bool make_private_directory(int parent, const std::string& base, ScratchDirectory* made) {
  if (parent < 0) return false;
  std::string name;
  for (int attempt = 0;; ++attempt) {
    name = "paint16-" + random_letters();
    if (::mkdirat(parent, name.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt == 16) return false;
  }
  // What is opened now must be the directory just made, this user's, not
  // something a neighbour put there since.
  const int fd = open_own_directory(parent, name);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || (st.st_mode & 0777) != 0700) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  made->path = base + "/" + name;
  made->name = name;
  made->parent_fd = parent;
  made->fd = fd;
  return true;
}

// The directory `name` of `parent`, just made: given mode 0700 where the
// umask took bits from it, and opened; -1 when it is not this user's
// directory, or removed again when it is but cannot be used.
int open_own_directory(int parent, const std::string& name) {
  const int entry = ::openat(parent, name.c_str(), kPathOnly | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (entry < 0 || ::fstat(entry, &st) != 0 || st.st_uid != ::geteuid()) {
    if (entry >= 0) ::close(entry);
    return -1;
  }
  // Through the descriptor, so that it is the very directory made; without
  // /proc, by its name.
  const std::string self = "/proc/self/fd/" + std::to_string(entry);
  const bool mode_set = (st.st_mode & 0777) == 0700 || ::chmod(self.c_str(), 0700) == 0 ||
                        (errno == ENOENT && ::fchmodat(parent, name.c_str(), 0700, 0) == 0);
  int fd = ::open(self.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat opened {}, now {};
  const bool same = fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
  if (!same || !mode_set || (opened.st_mode & 0777) != 0700) {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (::fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino) {
      ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
  }
  ::close(entry);
  return fd;
}

std::string system_temp_directory() {
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  return ec ? "/tmp" : dir;
}

void remove_at_exit() { remove_scratch_directory(); }

}  // namespace

const std::string& scratch_directory() {
  if (!scratch.path.empty() && scratch.owner == ::getpid()) return scratch.path;
  scratch = {};
  // Made and marked as one: a signal between the two would leave it behind.
  const EndingSignalsHeld held;
  ScratchDirectory made;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const int runtime_fd = open_private_base(runtime);
  if (!make_private_directory(runtime_fd, runtime_fd >= 0 ? runtime : "", &made)) {
    if (runtime_fd >= 0) ::close(runtime_fd);
    const std::string temp = system_temp_directory();
    const int temp_fd = ::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!make_private_directory(temp_fd, temp, &made)) {
      if (temp_fd >= 0) ::close(temp_fd);
      return scratch.path;
    }
  }
  static const bool at_exit_registered = std::atexit(remove_at_exit) == 0;
  (void)at_exit_registered;
  scratch = made;
  scratch.owner = ::getpid();
  struct stat made_st {};
  if (::fstat(scratch.fd, &made_st) == 0) {
    scratch.directory_mark =
        mark_leftover(scratch.parent_fd, scratch.name.c_str(), LeftoverKind::kDirectory, file_id(made_st));
  }
  // The directory is this user's alone: whatever its files' names hold is theirs.
  for (std::size_t i = 0; i < kScratchCount; ++i) {
    scratch.file_marks[i] = mark_leftover(scratch.fd, kScratchNames[i], LeftoverKind::kFile, kAnyFile);
  }
  return scratch.path;
}

void remove_scratch_directory() {
  if (scratch.path.empty() || scratch.owner != ::getpid()) return;
  for (std::size_t i = 0; i < kScratchCount; ++i) {
    ::unlinkat(scratch.fd, kScratchNames[i], 0);
    unmark_leftover(scratch.file_marks[i]);
  }
  // Only the directory made: not another one a neighbour put under its name.
  struct stat made {}, now {};
  if (::fstat(scratch.fd, &made) == 0 &&
      ::fstatat(scratch.parent_fd, scratch.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      made.st_dev == now.st_dev && made.st_ino == now.st_ino) {
    ::unlinkat(scratch.parent_fd, scratch.name.c_str(), AT_REMOVEDIR);
  }
  unmark_leftover(scratch.directory_mark);
  ::close(scratch.fd);
  ::close(scratch.parent_fd);
  scratch = {};
}

SavedRect save_rect(const char* name, const Rect& r) {
  SavedRect saved{"", r, read_rect_pixels(r), false};
  const std::string& dir = scratch_directory();
  if (!dir.empty()) {
    saved.file = dir + "/" + name;
    saved.written = write_private_file_at(scratch.fd, name, encode_pixels(saved.colours)).ok();
  }
  return saved;
}

const std::vector<std::uint8_t>& load_saved_pixels(const SavedRect& saved) { return saved.colours; }

void restore_rect(const SavedRect& saved) { draw_rect_pixels(saved.rect, saved.colours); }

}  // namespace paint16
