// The one way the program writes a file the user named on the command line
// or in a script: --export, --import, --screenshot, `shot` and --record.
//
// - A regular file, or a name that does not exist yet: the data goes to a
//   new file beside it, renamed into place when complete, so a failure
//   leaves the earlier file as it was.
// - A symbolic link: the file it points at, by the same rule.
// - "-" (standard output), a pipe, a FIFO, a terminal or another character
//   device: written directly, never replaced.
// - A directory or anything else: refused with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace paint16 {

class OutputFile {
 public:
  OutputFile() = default;
  // Without commit, a file written beside its place is removed and the
  // earlier file stays.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Decides how `path` is written and opens what is written to. False with
  // a message in *error when it is a directory or anything else that takes
  // no data, or cannot be written.
  bool open(const std::string& path, std::string* error);
  // Writes all of `bytes` at once; false once any write has failed.
  bool write(std::span<const std::uint8_t> bytes);
  bool write(const std::string& text);
  // Puts the data in place: with `sync` flushed to the disk first, then
  // renamed over the target; a stream is only closed. False with a message
  // in *error when a write or the rename failed; the earlier file then
  // stays. Only the first call does anything.
  bool commit(bool sync, std::string* error);

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  void discard();

  std::string path_;    // as the user gave it, for messages
  std::string target_;  // the file replaced: the path, or the end of its links
  std::string temp_;    // the new file beside target_; empty for a stream
  int fd_ = -1;
  bool owns_fd_ = false;  // false for standard output
  int write_errno_ = 0;   // the first failed write's errno
  bool committed_ = false;
  std::string error_;     // why the commit failed
  bool keep_mode_ = false;
  unsigned earlier_mode_ = 0;
  unsigned earlier_uid_ = 0;
  unsigned earlier_gid_ = 0;
};

// Writes `bytes` to `path` by the rules above. False with a message in
// *error; nothing is then replaced.
bool write_output_file(const std::string& path, std::span<const std::uint8_t> bytes, bool sync,
                       std::string* error);

}  // namespace paint16
