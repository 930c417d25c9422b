#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef PAINT16_XATTR
#include <attr/libattr.h>
#include <attr/error_context.h>
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/quoted_text.h"
#include "platform/signals.h"

namespace paint16 {

#ifdef PAINT16_TEST_HOOKS
void (*g_output_file_resolved)(const std::string& path) = nullptr;
bool g_output_file_named_only = false;
#endif

namespace {

// A descriptor that only names a file; the browser's file system has no O_PATH.
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
constexpr int kPathOnly = O_PATH;
#else
constexpr int kPathOnly = O_RDONLY | O_NONBLOCK;
#endif

// Closes a descriptor when the scope ends, unless released first.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

std::string describe(const char* what, const std::string& name, int err) {
  return std::string(what) + " " + name_for_message(name) + ": " + std::strerror(err);
}

std::string refuse(const std::string& name, const char* why) {
  return "cannot write " + name_for_message(name) + ": " + why;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Opens the very file `fd` names anew with `flags`, without looking its
// path up again: through /proc, or where there is none, as `name` of `dir`
// when that is still the same file.
int reopen(int fd, int dir, const std::string& name, int flags) {
#ifndef __EMSCRIPTEN__  // the browser's /proc only names descriptors
  const int again = ::open(proc_path(fd).c_str(), flags | O_CLOEXEC);
  if (again >= 0 || errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return again;
#endif
  Fd other{::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC)};
  struct stat a {}, b {};
  if (other.fd < 0) return -1;
  if (::fstat(fd, &a) != 0 || ::fstat(other.fd, &b) != 0 || !same_file(a, b)) {
    errno = ESTALE;
    return -1;
  }
  return other.release();
}

// A name no neighbour can guess: ".p16-" and 16 random hex digits.
std::string random_name() {
  unsigned char bytes[8] = {};
  if (::getentropy(bytes, sizeof bytes) != 0) {
    // Not expected on any current system; unique, if not unpredictable.
    static unsigned counter = 0;
    const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long mix = now ^ (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter;
    std::memcpy(bytes, &mix, sizeof bytes);
  }
  char name[40];
  std::snprintf(name, sizeof name, ".p16-%02x%02x%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3],
                bytes[4], bytes[5], bytes[6], bytes[7]);
  return name;
}

bool cannot_write_directory(int err) { return err == EACCES || err == EPERM || err == EROFS; }

bool write_all(int fd, std::span<const std::uint8_t> bytes, int* err) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes all of `bytes` at offset `at` of the file open as `fd`.
bool write_all_at(int fd, std::span<const std::uint8_t> bytes, off_t at, int* err) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/stdin, /dev/fd/N or
// /proc/self/fd/N names, when it is open; -1 for any other path.
int named_descriptor(const std::string& path) {
  int fd = -1;
  if (path == "/dev/stdin") fd = STDIN_FILENO;
  if (path == "/dev/stdout") fd = STDOUT_FILENO;
  if (path == "/dev/stderr") fd = STDERR_FILENO;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view number = std::string_view(path).substr(prefix.size());
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string_view::npos) {
      return -1;
    }
    fd = std::stoi(std::string(number));
  }
  return fd >= 0 && ::fcntl(fd, F_GETFD) != -1 ? fd : -1;
}

// Not errnos: the new file's name holds another file at the end; a link
// followed by hand changed meanwhile.
constexpr int kTempTaken = -1;
constexpr int kLinkChanged = -2;

constexpr const char* kAppendOnly = "its directory is append-only, so no file there can be replaced or removed";

// What the directory open as `dir` allows.
struct Directory {
  bool append_only = false;  // new entries, and no entry ever removed
};

Directory directory_kind([[maybe_unused]] int dir) {
  Directory kind;
#if defined(STATX_ATTR_APPEND) && !defined(__EMSCRIPTEN__)
  struct statx st {};
  if (::statx(dir, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &st) == 0) {
    const auto fixed = static_cast<std::uint64_t>(STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE);
    kind.append_only = (st.stx_attributes_mask & fixed) != 0 && (st.stx_attributes & STATX_ATTR_APPEND) != 0;
  }
#endif
  return kind;
}

#ifdef PAINT16_XATTR
// Every attribute a copy keeps: the access control lists too, which
// libattr's own choice leaves to a copy of the mode; not those that
// /etc/xattr.conf says no copy may take.
extern "C" int keep_attribute(const char* name, struct error_context* context) {
  return attr_copy_action(name, context) != ATTR_ACTION_SKIP;
}

// The error context's first failure.
struct AttributeErrors {
  error_context context;
  int first = 0;
};

extern "C" void note_attribute_error(struct error_context* context, const char*, ...) {
  auto* errors = reinterpret_cast<AttributeErrors*>(context);
  if (errors->first == 0) errors->first = errno != 0 ? errno : EIO;
}
#endif

bool has_access_acl([[maybe_unused]] int fd) {
#ifdef PAINT16_XATTR
  return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0;
#else
  return false;
#endif
}

// Copies the extended attributes, the access control list among them, of
// the file open as `from` to the file open as `to`: 0, or the first
// failure's errno. A file system without attributes has none to copy.
int copy_attributes([[maybe_unused]] int from, [[maybe_unused]] int to) {
#ifdef PAINT16_XATTR
  AttributeErrors errors{{note_attribute_error, nullptr, nullptr}, 0};
  errno = 0;
  if (::attr_copy_fd(nullptr, from, nullptr, to, keep_attribute, &errors.context) == 0) return 0;
  return errors.first != 0 ? errors.first : (errno != 0 ? errno : EIO);
#else
  return 0;
#endif
}

// The directory part of a path, for opening, and the entry after it.
struct SplitPath {
  std::string dir;
  std::string base;
};

SplitPath split_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(1, '.'), path};
  return {slash == 0 ? std::string(1, '/') : path.substr(0, slash), path.substr(slash + 1)};
}

void run_resolved_hook([[maybe_unused]] const std::string& path) {
#ifdef PAINT16_TEST_HOOKS
  if (g_output_file_resolved != nullptr) g_output_file_resolved(path);
#endif
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

void OutputFile::abandon() {
  committed_ = true;
  error_ = refuse(path_, "it was given up");
  discard();
}

Status OutputFile::open(const std::string& path, Fallback fallback, Naming naming) {
  install_signal_handlers();
  path_ = path;
  if (path == "-") return open_descriptor(STDOUT_FILENO);
  if (const int fd = named_descriptor(path); fd >= 0) return open_descriptor(fd);
  if (path.empty() || path.back() == '/') {
    return fail("not a file name: " + quoted(path));
  }
  const auto [dir, base] = split_path(path);
  Fd parent{::open(dir.c_str(), kPathOnly | O_DIRECTORY | O_CLOEXEC)};
  if (parent.fd < 0) {
    return fail(describe("cannot write", path, errno));
  }
  // The kernel follows the links, and refuses those it protects.
  Fd target{::openat(parent.fd, base.c_str(), kPathOnly | O_NOCTTY | O_CLOEXEC)};
  if (target.fd < 0) {
    const int err = errno;
    struct stat entry {};
    if (err != ENOENT) {
      return fail(describe("cannot write", path, err));
    }
    if (::fstatat(parent.fd, base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISLNK(entry.st_mode)) {
        return fail(describe("cannot write", path, err));
      }
      // A link to a name that does not exist yet: the new file goes to the
      // name it gives, and is put there only if nothing has come there since.
      run_resolved_hook(path);
      if (const int found = find_link_end(parent.fd, base); found != 0) {
        return fail(found == kLinkChanged ? refuse(path, "its link changed while it was opened")
                                          : describe("cannot write", path, found));
      }
      exclusive_ = true;
    } else {
      // A new name: the new file goes into this directory.
      run_resolved_hook(path);
      dir_ = parent.release();
      name_ = base;
    }
    return open_new(naming);
  }
  run_resolved_hook(path);
  struct stat st {};
  if (::fstat(target.fd, &st) != 0) {
    return fail(describe("cannot write", path, errno));
  }
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    // Opened without waiting: a FIFO that no program reads fails at once.
    fd_ = reopen(target.fd, parent.fd, base, O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
      return fail(errno == ENXIO && S_ISFIFO(st.st_mode) ? refuse(path, "no program reads from the FIFO")
                                                       : describe("cannot write", path, errno));
    }
    owns_fd_ = true;
    // Then written in blocking mode, so that a slow reader gets it all.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    kind_ = Kind::kStream;
    return done();
  }
  if (S_ISDIR(st.st_mode)) {
    return fail(refuse(path, "it is a directory"));
  }
  if (!S_ISREG(st.st_mode)) {
    return fail(refuse(path, "it is no regular file, pipe, terminal or character device"));
  }
  return open_regular(parent.release(), base, target.release(), fallback, naming);
}

// A descriptor of the program's: written at its position, with its flags.
Status OutputFile::open_descriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    return fail(refuse(path_, "it is a directory"));
  }
  fd_ = fd;
  owns_fd_ = false;
  kind_ = Kind::kStream;
  return done();
}

// Follows the dangling link `base` of `parent`, and the links it leads to,
// to the name where the file goes: dir_ and name_. 0, kLinkChanged when one
// of them changed meanwhile, or the errno of why no file can go there.
int OutputFile::find_link_end(int parent, const std::string& base) {
  Fd dir{::fcntl(parent, F_DUPFD_CLOEXEC, 0)};
  std::string name = base;
  // As many links as the kernel follows in one path.
  for (int hop = 0; hop < 40; ++hop) {
    if (dir.fd < 0) return errno;
    char to[PATH_MAX + 1];
    const ssize_t n = ::readlinkat(dir.fd, name.c_str(), to, PATH_MAX);
    if (n < 0) return errno == EINVAL || errno == ENOENT ? kLinkChanged : errno;
    const SplitPath next = split_path(std::string(to, static_cast<std::size_t>(n)));
    if (next.base.empty() || next.base == "." || next.base == "..") return EISDIR;
    if (next.dir != ".") {
      Fd up{::openat(dir.fd, next.dir.c_str(), kPathOnly | O_DIRECTORY | O_CLOEXEC)};
      std::swap(dir.fd, up.fd);
      if (dir.fd < 0) return errno;
    }
    name = next.base;
    struct stat entry {};
    if (::fstatat(dir.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return errno;
      dir_ = dir.release();
      name_ = name;
      return 0;
    }
    if (!S_ISLNK(entry.st_mode)) return kLinkChanged;
  }
  return ELOOP;
}

// The new file for a name that holds none yet.
Status OutputFile::open_new(Naming naming) {
  const Directory where = directory_kind(dir_);
  if (where.append_only) {
    // No entry can go again there: only an unnamed file, linked to its
    // name once complete, leaves nothing behind when the write fails.
    if (naming == Naming::kNamedWhileWritten) return fail(refuse(path_, kAppendOnly));
    exclusive_ = true;
  }
  int err = 0;
  if (!create_new(naming, 0666, where.append_only, &err)) {
    if (err == EOPNOTSUPP) return fail(refuse(path_, kAppendOnly));
    return fail(describe("cannot create a file beside", path_, err));
  }
  kind_ = Kind::kReplace;
  return done();
}

// The regular file `target` (a descriptor, closed here), reached as `base`
// of the directory `parent` (taken over).
Status OutputFile::open_regular(int parent_fd, const std::string& base, int target_fd, Fallback fallback,
                                Naming naming) {
  Fd parent{parent_fd};
  Fd target{target_fd};
  struct stat st {}, entry {};
  if (::fstat(target.fd, &st) != 0) {
    return fail(describe("cannot write", path_, errno));
  }
  if (::fstatat(parent.fd, base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && same_file(entry, st)) {
    dir_ = parent.release();
    name_ = base;
  } else {
    // Reached through a link: the file is replaced in its own directory,
    // which the kernel names; that entry must still be the same file.
    char real[PATH_MAX + 1];
    const ssize_t n = ::readlink(proc_path(target.fd).c_str(), real, PATH_MAX);
    std::string where = n > 0 ? std::string(real, static_cast<std::size_t>(n)) : std::string();
    if (where.empty() || where.front() != '/') {
      return fail(refuse(path_, "the file its link names cannot be found"));
    }
    const SplitPath real_path = split_path(where);
    name_ = real_path.base;
    dir_ = ::open(real_path.dir.c_str(), kPathOnly | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0 || ::fstatat(dir_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(entry, st)) {
      return fail(refuse(path_, "it changed while it was opened"));
    }
  }
  // A file already there is replaced only where it could have been opened
  // for writing, so a read-only one stays.
  Fd writable{reopen(target.fd, dir_, name_, O_WRONLY | O_NONBLOCK | O_NOCTTY)};
  if (writable.fd < 0) {
    return fail(describe("cannot write", path_, errno));
  }
  ::fcntl(writable.fd, F_SETFL, ::fcntl(writable.fd, F_GETFL) & ~O_NONBLOCK);
  has_earlier_ = true;
  earlier_mode_ = st.st_mode & 07777;
  earlier_uid_ = st.st_uid;
  earlier_gid_ = st.st_gid;
  const bool in_place_allowed = fallback == Fallback::kInPlace;
  // Its directory takes new entries but gives none up: no file there can be replaced.
  if (directory_kind(dir_).append_only) {
    if (!in_place_allowed) return fail(refuse(path_, kAppendOnly));
    return open_in_place(writable.release());
  }
  // With an access control list, the group bits hold its mask, not what
  // the owning group may do: the list says that, once copied.
  const bool acl = has_access_acl(writable.fd);
  int err = 0;
  if (!create_new(naming, st.st_mode & (acl ? 0707 : 0777), false, &err)) {
    if (in_place_allowed && cannot_write_directory(err)) return open_in_place(writable.release());
    return fail(describe("cannot create a file beside", path_, err));
  }
  if (const int attr_err = copy_attributes(writable.fd, fd_); attr_err != 0) {
    drop_new();
    if (in_place_allowed) return open_in_place(writable.release());
    return fail(refuse(path_, "its access control list and extended attributes cannot be kept") + " (" +
                std::strerror(attr_err) + "); it is left as it was");
  }
  // Kept for a rename that the directory refuses at the end (a sticky
  // directory, a file mounted there).
  if (in_place_allowed) earlier_fd_ = writable.release();
  kind_ = Kind::kReplace;
  return done();
}

// Written over in place, through `fd`: not atomic.
Status OutputFile::open_in_place(int fd) {
  fd_ = fd;
  owns_fd_ = true;
  kind_ = Kind::kInPlace;
  return done();
}

// Makes the new file in dir_, of `mode` from the start: unnamed where the
// file system allows it, else (unless `unnamed_only`, then EOPNOTSUPP)
// under a random name, marked for removal as it is made.
bool OutputFile::create_new(Naming naming, unsigned mode, bool unnamed_only, int* err) {
  [[maybe_unused]] bool unnamed = naming == Naming::kUnnamed;
#ifdef PAINT16_TEST_HOOKS
  if (g_output_file_named_only) unnamed = false;
#endif
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  if (unnamed) {
    // Readable too, for a copy in place when the rename is refused.
    fd_ = ::openat(dir_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      owns_fd_ = true;
      note_temp();
      return true;
    }
    // Only a file system without unnamed files goes on to a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      *err = errno;
      return false;
    }
  }
#endif
  if (unnamed_only) {
    *err = EOPNOTSUPP;
    return false;
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = random_name();
    // Made and marked as one, so that a signal takes it along.
    const EndingSignalsHeld held;
    fd_ = ::openat(dir_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      owns_fd_ = true;
      temp_ = name;
      note_temp();
      return true;
    }
    *err = errno;
    if (*err != EEXIST) return false;
  }
  return false;
}

// The new file's identity, and its mark once it has a name.
void OutputFile::note_temp() {
  struct stat st {};
  if (::fstat(fd_, &st) == 0) temp_id_ = file_id(st);
  if (!temp_.empty() && temp_id_.ino != 0) temp_mark_ = mark_leftover(dir_, temp_.c_str(), LeftoverKind::kFile, temp_id_);
}

// Closes and removes the new file, before anything was written to it.
void OutputFile::drop_new() {
  ::close(fd_);
  fd_ = -1;
  remove_temp();
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || write_errno_ != 0) return false;
  if (!write_all(fd_, bytes, &write_errno_)) {
    write_error_ = describe("cannot write", path_, write_errno_);
    return false;
  }
  written_ += bytes.size();
  return true;
}

bool OutputFile::write(const std::string& text) {
  return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Owner, mode, sync and the rename: the new file takes the earlier one's place.
bool OutputFile::put_in_place(bool sync, int* err) {
  if (has_earlier_) {
    // What the new file has already is not set again: each change is a
    // change of the inode that the file system records.
    struct stat made {};
    const bool known = ::fstat(fd_, &made) == 0;
    // Only root may give a file away; others may still keep its group.
    // setuid and setgid stay only where owner and group both were kept.
    const bool kept = (known && made.st_uid == earlier_uid_ && made.st_gid == earlier_gid_) ||
                      ::fchown(fd_, earlier_uid_, earlier_gid_) == 0;
    if (!kept && ::fchown(fd_, static_cast<uid_t>(-1), earlier_gid_) != 0) {
      // Not a group of the user's either: the new file is wholly the user's.
    }
    unsigned mode = earlier_mode_;
    if (!kept) mode &= ~static_cast<unsigned>(S_ISUID | S_ISGID);
    if (!(known && (made.st_mode & 07777) == mode) && ::fchmod(fd_, mode) != 0) {
      *err = errno;
      return false;
    }
  }
  if (sync && ::fsync(fd_) != 0) {
    *err = errno;
    return false;
  }
  if (!temp_.empty() && !temp_holds_new()) {
    *err = kTempTaken;
    return false;
  }
  if (exclusive_) return link_in_place(err);
  // An unnamed file gets its random name now, marked as it gets it.
  for (int attempt = 0; temp_.empty() && attempt < 16; ++attempt) {
    const std::string name = random_name();
    const EndingSignalsHeld held;
    if (link_unnamed(name) == 0) {
      temp_ = name;
      note_temp();
      break;
    }
    *err = errno;
    if (*err != EEXIST) return false;
  }
  if (temp_.empty()) return false;
  // A copy to read back from, should the rename be refused.
  Fd again{earlier_fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1};
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    *err = errno;
    return false;
  }
  // The name is still the new file's, or a neighbour's file would take its place.
  if (!temp_holds_new()) {
    *err = kTempTaken;
    return false;
  }
  if (::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) {
    *err = errno;
    // A sticky directory keeps another user's file, and a file mounted
    // there cannot be replaced: both may still be written over.
    if ((*err == EPERM || *err == EBUSY) && again.fd >= 0) return copy_in_place(again.fd, sync, err);
    return false;
  }
  temp_.clear();
  return true;
}

// Links the new file under the name that holds none yet, and fails
// should one have come there since.
bool OutputFile::link_in_place(int* err) {
  const bool linked = temp_.empty() ? link_unnamed(name_) == 0
                                    : ::linkat(dir_, temp_.c_str(), dir_, name_.c_str(), 0) == 0;
  if (!linked) {
    *err = errno;
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    *err = errno;
    return false;
  }
  return true;
}

// Gives the unnamed new file the name `name` in dir_.
int OutputFile::link_unnamed(const std::string& name) {
  if (::linkat(AT_FDCWD, proc_path(fd_).c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return -1;
  return ::linkat(fd_, "", dir_, name.c_str(), AT_EMPTY_PATH);
}

// The new file's bytes, read back from `from`, written over the earlier
// file and cut to their length.
bool OutputFile::copy_in_place(int from, bool sync, int* err) {
  std::uint8_t buffer[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = errno;
      return false;
    }
    if (n == 0) break;
    if (!write_all_at(earlier_fd_, std::span(buffer, static_cast<std::size_t>(n)), at, err)) return false;
    at += n;
  }
  if (::ftruncate(earlier_fd_, at) != 0 || (sync && ::fsync(earlier_fd_) != 0)) {
    *err = errno;
    return false;
  }
  *err = 0;
  return true;
}

Status OutputFile::commit(bool sync) {
  if (committed_ || fd_ < 0) {
    if (committed_ && error_.empty()) return done();
    return fail(error_.empty() ? refuse(path_, "it is not open") : error_);
  }
  committed_ = true;
  int err = write_errno_;
  switch (kind_) {
    case Kind::kStream: {
      if (owns_fd_ && ::close(fd_) != 0 && err == 0) err = errno;
      fd_ = -1;
      break;
    }
    case Kind::kInPlace: {
      if (err == 0 && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) err = errno;
      if (err == 0 && sync && ::fsync(fd_) != 0) err = errno;
      if (::close(fd_) != 0 && err == 0) err = errno;
      fd_ = -1;
      break;
    }
    case Kind::kReplace: {
      if (err == 0) put_in_place(sync, &err);
      break;
    }
  }
  discard();
  if (err == 0) return done();
  error_ = err == kTempTaken ? refuse(path_, "another file took the new one's name while it was written")
                             : describe("cannot write", path_, err);
  return fail(error_);
}

// Whether the new file's name still holds it.
bool OutputFile::temp_holds_new() const {
  struct stat now {};
  return !temp_.empty() && ::fstatat(dir_, temp_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         now.st_dev == temp_id_.dev && now.st_ino == temp_id_.ino;
}

Status OutputFile::commit_written(bool sync) {
  if (write_errno_ != 0 && fd_ >= 0 && kind_ != Kind::kStream &&
      ::ftruncate(fd_, static_cast<off_t>(written_)) == 0) {
    write_errno_ = 0;
  }
  return commit(sync);
}

// Removes the new file, if its name still holds it.
void OutputFile::remove_temp() {
  if (temp_holds_new()) ::unlinkat(dir_, temp_.c_str(), 0);
  temp_.clear();
  temp_id_ = {};
  unmark_leftover(temp_mark_);
  temp_mark_ = -1;
}

// Closes what is open and removes a new file that did not take its place.
void OutputFile::discard() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
  fd_ = -1;
  if (earlier_fd_ >= 0) ::close(earlier_fd_);
  earlier_fd_ = -1;
  remove_temp();
  if (dir_ >= 0) ::close(dir_);
  dir_ = -1;
}

Status write_output_file(const std::string& path, std::span<const std::uint8_t> bytes, bool sync,
                         Fallback fallback) {
  OutputFile out;
  if (Status opened = out.open(path, fallback); !opened) return opened;
  out.write(bytes);
  return out.commit(sync);
}

Status write_private_file_at(int dirfd, const char* name, std::span<const std::uint8_t> bytes) {
  // Written over and then cut to length rather than emptied first: ext4
  // flushes a file emptied and written again as soon as it is closed.
  Fd out{::openat(dirfd, name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600)};
  int err = 0;
  struct stat st {};
  if (out.fd < 0) {
    err = errno;
  } else if (::fstat(out.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = EINVAL;
  } else if (write_all(out.fd, bytes, &err) && ::ftruncate(out.fd, static_cast<off_t>(bytes.size())) != 0) {
    err = errno;
  }
  if (out.fd >= 0 && ::close(out.release()) != 0 && err == 0) err = errno;
  if (err == 0) return done();
  return fail(describe("cannot write", name, err));
}

}  // namespace paint16
