#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace paint16 {
namespace {

// As many links as the kernel follows in one path before ELOOP.
constexpr int kMaxLinks = 40;

std::string describe(const char* what, const std::string& name, int err) {
  return std::string(what) + " " + name + ": " + std::strerror(err);
}

// The directory part of `path` with its slash, or "" for the current one.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The entry a chain of symbolic links starting at `path` ends at: `path`
// itself when it is no link, and possibly an entry that does not exist yet.
// False with errno set on a loop or an unreadable link.
bool resolve_links(std::string path, std::string* end) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      *end = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      *end = path;
      return true;
    }
    std::vector<char> link(PATH_MAX);
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) == link.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(link.data(), static_cast<std::size_t>(n));
    path = next.front() == '/' ? next : directory_of(path) + next;
  }
  errno = ELOOP;
  return false;
}

// Creates a new file in `dir` under a short name of its own, so that a
// target name near the length limit still leaves room; never opens an
// existing entry.
int create_in(const std::string& dir, std::string* temp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".p16-%x-%x", static_cast<unsigned>(::getpid()), counter++);
    *temp = dir + name;
    const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, std::string* error) {
  path_ = path;
  if (path == "-") {
    fd_ = STDOUT_FILENO;
    return true;
  }
  if (path.empty() || path.back() == '/') {
    *error = "not a file name: \"" + path + "\"";
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
      fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) {
        *error = describe("cannot write", path, errno);
        return false;
      }
      owns_fd_ = true;
      return true;
    }
    if (!S_ISREG(st.st_mode)) {
      *error = "cannot write " + path + ": " +
               (S_ISDIR(st.st_mode) ? "it is a directory"
                                    : "it is no regular file, pipe, terminal or character device");
      return false;
    }
  } else if (errno != ENOENT) {
    *error = describe("cannot write", path, errno);
    return false;
  }
  if (!resolve_links(path, &target_)) {
    *error = describe("cannot write", path, errno);
    return false;
  }
  // A file already there is replaced only where it could have been opened
  // for writing, so a read-only one stays; the new one takes over its
  // permissions and owner rather than the defaults.
  struct stat earlier {};
  if (::lstat(target_.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)) {
    const int probe = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
      *error = describe("cannot write", path, errno);
      return false;
    }
    ::close(probe);
    keep_mode_ = true;
    earlier_mode_ = earlier.st_mode & 07777;
    earlier_uid_ = earlier.st_uid;
    earlier_gid_ = earlier.st_gid;
  }
  fd_ = create_in(directory_of(target_), &temp_);
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    *error = describe("cannot create a file beside", path, err);
    return false;
  }
  owns_fd_ = true;
  return true;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || write_errno_ != 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      write_errno_ = errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::write(const std::string& text) {
  return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool OutputFile::commit(bool sync, std::string* error) {
  if (fd_ < 0) {
    if (committed_ && error_.empty()) return true;
    *error = error_.empty() ? "cannot write " + path_ + ": it is not open" : error_;
    return false;
  }
  committed_ = true;
  int err = write_errno_;
  if (temp_.empty()) {
    if (owns_fd_ && ::close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
  } else {
    if (err == 0 && keep_mode_) {
      // Only root may give a file away; for others it stays theirs.
      const bool given = ::fchown(fd_, earlier_uid_, earlier_gid_) == 0;
      (void)given;
      if (::fchmod(fd_, earlier_mode_) != 0) err = errno;
    }
    if (err == 0 && sync && ::fsync(fd_) != 0) err = errno;
    if (::close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(temp_.c_str());
    temp_.clear();
  }
  if (err == 0) return true;
  error_ = describe("cannot write", path_, err);
  *error = error_;
  return false;
}

void OutputFile::discard() {
  if (fd_ < 0) return;
  if (owns_fd_) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool write_output_file(const std::string& path, std::span<const std::uint8_t> bytes, bool sync,
                       std::string* error) {
  OutputFile out;
  if (!out.open(path, error)) return false;
  out.write(bytes);
  return out.commit(sync, error);
}

}  // namespace paint16
