#include "storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "storage/leftovers.h"

namespace paint16 {

namespace {

// Closes a descriptor when the scope ends, unless released first.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

std::string describe(const char* what, const std::string& name, int err) {
  return std::string(what) + " " + name + ": " + std::strerror(err);
}

bool write_all(int fd, std::span<const std::uint8_t> bytes, int* err) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Ends the writing of `out`: synced when asked and all went well so far,
// and closed in any case. Whether all went well, with errno in *err at the
// first failure.
bool sync_and_close(Fd* out, bool sync, bool ok, int* err) {
  if (ok && sync && ::fsync(out->fd) != 0) {
    *err = errno;
    ok = false;
  }
  if (::close(out->release()) != 0 && ok) {
    *err = errno;
    ok = false;
  }
  return ok;
}

// Creates a fresh temporary file beside `path`; never opens an existing entry.
int create_temporary(const std::string& path, std::string* temp_path) {
  static unsigned counter = 0;
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path = dir + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Overwrites the open regular file `fd` with `bytes` and cuts it to their
// length; closes fd.
bool write_in_place(int fd, const std::string& path, std::span<const std::uint8_t> bytes, bool sync,
                    std::string* error) {
  Fd out{fd};
  int err = 0;
  bool ok = write_all(out.fd, bytes, &err);
  if (ok && ::ftruncate(out.fd, static_cast<off_t>(bytes.size())) != 0) {
    err = errno;
    ok = false;
  }
  ok = sync_and_close(&out, sync, ok, &err);
  if (!ok) *error = describe("cannot write", path, err);
  return ok;
}

}  // namespace

bool is_bare_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

bool replace_file(const std::string& path, std::span<const std::uint8_t> bytes, bool sync,
                  std::string* error, Fallback fallback) {
  if (path.empty() || path.back() == '/') {
    *error = "not a file name: \"" + path + "\"";
    return false;
  }
  // A file already there is replaced only where it could have been opened
  // for writing, so a read-only one stays, and the new one takes over its
  // permissions rather than the defaults.
  struct stat earlier {};
  const bool replaces = ::lstat(path.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode);
  Fd probe;
  if (replaces) {
    probe.fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (probe.fd < 0) {
      *error = describe("cannot write", path, errno);
      return false;
    }
  }
  std::string temp;
  Fd out{create_temporary(path, &temp)};
  if (out.fd < 0) {
    const int err = errno;
    if (replaces && fallback == Fallback::kInPlace) return write_in_place(probe.release(), path, bytes, sync, error);
    *error = describe("cannot create a file beside", path, err);
    return false;
  }
  // A signal that ends the program before the rename takes the file along.
  const Leftover mark = mark_leftover(temp, LeftoverKind::kFile);
  int err = 0;
  bool ok = true;
  if (replaces && ::fchmod(out.fd, earlier.st_mode & 0777) != 0) {
    err = errno;
    ok = false;
  }
  ok = ok && write_all(out.fd, bytes, &err);
  ok = sync_and_close(&out, sync, ok, &err);
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    *error = describe("cannot write", path, err);
  }
  unmark_leftover(mark);
  return ok;
}

bool write_private_file(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
  // Written over and then cut to length rather than emptied first: ext4
  // flushes a file emptied and written again as soon as it is closed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = describe("cannot write", path, errno);
    return false;
  }
  return write_in_place(fd, path, bytes, /*sync=*/false, error);
}

std::optional<std::vector<std::uint8_t>> read_file_front(const std::string& path, std::size_t limit,
                                                         Links links) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;  // a pipe must not block the open
  if (links == Links::refuse) flags |= O_NOFOLLOW;
  Fd in{::open(path.c_str(), flags)};
  if (in.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::vector<std::uint8_t> bytes(std::min<std::size_t>(limit, static_cast<std::size_t>(st.st_size)));
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      // The file may have grown since fstat; read on up to the limit.
      if (done >= limit) break;
      bytes.resize(std::min(limit, done + 4096));
    }
    ssize_t n = ::read(in.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace paint16
