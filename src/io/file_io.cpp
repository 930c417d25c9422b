/*
 * Reads the front of a regular file into memory, and passes whole-file writes on to
 * write_output_file. The read goes through one descriptor, which Fd closes on every return.
 */
#include "io/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace paint16 {

namespace {

// Call it straight after the failed call, before another can change errno.
Failure system_failure() { return fail(std::strerror(errno)); }

// Closes a descriptor when the scope ends.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool is_bare_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

Status replace_file(const std::string& path, std::span<const std::uint8_t> bytes, bool sync, Fallback fallback) {
  return write_output_file(path == "-" ? "./-" : path, bytes, sync, fallback);
}

Result<std::vector<std::uint8_t>> read_file_front(const std::string& path, std::size_t limit, Links links) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;  // a pipe must not block the open
  // Refuses a link only as the last part of the path; links among its directories are still
  // followed.
  if (links == Links::refuse) flags |= O_NOFOLLOW;
  Fd in{::open(path.c_str(), flags)};
  if (in.fd < 0) return system_failure();
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return system_failure();
  if (!S_ISREG(st.st_mode)) return fail("");
  std::vector<std::uint8_t> bytes(std::min<std::size_t>(limit, static_cast<std::size_t>(st.st_size)));
  std::size_t done = 0;
  // With limit 10000 and a file of 5000 bytes, the buffer fills at 5000, grows to 9096, and the
  // next read returns 0 and ends the loop.
  for (;;) {
    if (done == bytes.size()) {
      // The file may have grown since fstat; read on up to the limit.
      if (done >= limit) break;
      bytes.resize(std::min(limit, done + 4096));
    }
    ssize_t n = ::read(in.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_failure();
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Drops the unread tail, also when the file shrank after fstat.
  bytes.resize(done);
  return bytes;
}

}  // namespace paint16
