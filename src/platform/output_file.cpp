#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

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
  if (path == "-") {
    fd_ = STDOUT_FILENO;
    kind_ = Kind::kStream;
    return done();
  }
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
  bool created = false;
  if (target.fd < 0) {
    const int err = errno;
    struct stat entry {};
    if (err != ENOENT || ::fstatat(parent.fd, base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (err != ENOENT) {
        return fail(describe("cannot write", path, err));
      }
      // A new name: the new file goes into this directory.
      run_resolved_hook(path);
      dir_ = parent.release();
      name_ = base;
      int create_err = 0;
      if (!create_new(naming, 0666, &create_err)) {
        return fail(describe("cannot create a file beside", path, create_err));
      }
      kind_ = Kind::kReplace;
      return done();
    }
    if (!S_ISLNK(entry.st_mode)) {
      return fail(describe("cannot write", path, err));
    }
    // A link to a name that does not exist yet: the kernel makes the file
    // it names, and that file is then replaced like any other.
    target.fd = ::openat(parent.fd, base.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (target.fd < 0) {
      return fail(describe("cannot write", path, errno));
    }
    created = true;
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
  return open_regular(parent.release(), base, target.release(), created, fallback, naming);
}

// The regular file `target` (a descriptor, closed here), reached as `base`
// of the directory `parent` (taken over), and made just now when `created`.
Status OutputFile::open_regular(int parent_fd, const std::string& base, int target_fd, bool created,
                                Fallback fallback, Naming naming) {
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
  has_earlier_ = !created;
  created_ = created;
  target_dev_ = st.st_dev;
  target_ino_ = st.st_ino;
  // The empty file made for a dangling link goes again unless replaced.
  if (created) created_mark_ = mark_leftover(dir_, name_.c_str(), LeftoverKind::kFile, file_id(st));
  earlier_mode_ = st.st_mode & 07777;
  earlier_uid_ = st.st_uid;
  earlier_gid_ = st.st_gid;
  int err = 0;
  if (create_new(naming, st.st_mode & 0777, &err)) {
    kind_ = Kind::kReplace;
    return done();
  }
  if (fallback == Fallback::kInPlace && has_earlier_ && cannot_write_directory(err)) {
    ::fcntl(writable.fd, F_SETFL, ::fcntl(writable.fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = writable.release();
    owns_fd_ = true;
    kind_ = Kind::kInPlace;
    return done();
  }
  return fail(describe("cannot create a file beside", path_, err));
}

// Makes the new file in dir_, of `mode` from the start: unnamed where the
// file system allows it, else under a random name marked for removal
// before it exists (unless asked to stay named while written).
bool OutputFile::create_new(Naming naming, unsigned mode, int* err) {
  [[maybe_unused]] bool unnamed = naming == Naming::kUnnamed;
#ifdef PAINT16_TEST_HOOKS
  if (g_output_file_named_only) unnamed = false;
#endif
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  if (unnamed) {
    fd_ = ::openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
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
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = random_name();
    // Made and marked as one, so that a signal takes it along.
    const EndingSignalsHeld held;
    fd_ = ::openat(dir_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || write_errno_ != 0) return false;
  if (!write_all(fd_, bytes, &write_errno_)) return false;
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
  // An unnamed file gets its random name now, marked as it gets it.
  for (int attempt = 0; temp_.empty() && attempt < 16; ++attempt) {
    const std::string name = random_name();
    const EndingSignalsHeld held;
    if (::linkat(AT_FDCWD, proc_path(fd_).c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && ::linkat(fd_, "", dir_, name.c_str(), AT_EMPTY_PATH) == 0)) {
      temp_ = name;
      note_temp();
      break;
    }
    *err = errno;
    if (*err != EEXIST) return false;
  }
  if (temp_.empty()) return false;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    *err = errno;
    return false;
  }
  // Unmarked first: a signal now may leave the empty file, never take the new one.
  unmark_leftover(created_mark_);
  created_mark_ = -1;
  if (::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) {
    *err = errno;
    return false;
  }
  temp_.clear();
  created_ = false;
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
  error_ = describe("cannot write", path_, err);
  return fail(error_);
}

// Closes what is open and removes a new file that did not take its place,
// and the empty file made for a dangling link.
void OutputFile::discard() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
  fd_ = -1;
  struct stat now {};
  if (!temp_.empty() && ::fstatat(dir_, temp_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == temp_id_.dev && now.st_ino == temp_id_.ino) {
    ::unlinkat(dir_, temp_.c_str(), 0);
  }
  temp_.clear();
  temp_id_ = {};
  unmark_leftover(temp_mark_);
  temp_mark_ = -1;
  if (created_ && ::fstatat(dir_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == target_dev_ &&
      now.st_ino == target_ino_ && now.st_size == 0) {
    ::unlinkat(dir_, name_.c_str(), 0);
  }
  created_ = false;
  unmark_leftover(created_mark_);
  created_mark_ = -1;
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
