// The one way the program writes a file: Save, --export, --import,
// --screenshot, `shot` and --record.
//
// The kernel resolves the path once; everything after works from what it
// opened and from the directory that holds the file, so a link swapped in
// meanwhile is never followed, and a link the kernel would refuse to follow
// (fs.protected_symlinks) is refused here too.
//
// - A regular file, or a name that does not exist yet: the data goes to a
//   new unnamed file in the same directory, which is given a random name
//   and renamed over the target only when complete. A failure, a full disk
//   or a signal leaves the earlier file as it was and no temporary file.
//   The new file keeps the earlier one's owner (where the user may give
//   files away), group, mode, access control list and extended attributes;
//   setuid and setgid go when the owner could not be kept. An earlier file
//   the user may not open for writing stays. A leftover is removed only
//   while its name still holds the very file made.
// - A symbolic link: the file it points at, by the same rule; the link
//   stays. A link to a name that does not exist yet is followed once, and
//   the new file linked there only if the name still holds nothing.
// - "-" (standard output), /dev/stdout, /dev/fd/N and the like naming an
//   open descriptor: written through that descriptor, as it is.
// - A pipe, a FIFO, a terminal or another character device: written
//   directly, in blocking mode, never replaced. A FIFO that no program
//   reads is refused at once rather than waited on.
// - A directory or anything else: refused with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/signals.h"

namespace paint16 {

// With kInPlace, an earlier regular file the user may write is written over
// in place where it cannot be replaced: no new file can be made in its
// directory (EACCES, EPERM, EROFS), its attributes cannot be given to a new
// one, the directory is append-only, or the rename at the end is refused
// (a sticky directory, a mount point). Not atomic, as a failure half way
// leaves it damaged. Any other failure to make the new file (a full disk)
// fails the write; without kInPlace, each of those refuses it.
enum class Fallback { kNone, kInPlace };

// kNamedWhileWritten gives the new file its random name, `.p16-...`, from
// the start, so that what was written survives there a program killed by a
// signal it cannot catch; an ending signal it handles still removes it.
enum class Naming { kUnnamed, kNamedWhileWritten };

// An output being written: opened on a path, given its bytes in as many
// pieces as they come, then committed, or abandoned. A stream takes each
// piece as it comes; a file is replaced only at commit, once complete.
class OutputFile {
 public:
  OutputFile() = default;
  // Without commit, as abandon().
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Decides how `path` is written and opens what is written to. Fails when
  // it is a directory or anything else that takes no data, or cannot be
  // written.
  Status open(const std::string& path, Fallback fallback = Fallback::kNone, Naming naming = Naming::kUnnamed);
  // Writes all of `bytes` after what was written before; false once any
  // write has failed, which commit then reports.
  bool write(std::span<const std::uint8_t> bytes);
  bool write(const std::string& text);
  // Puts the data in place: with `sync` flushed to the disk first, then
  // renamed over the target; a stream is only closed. Fails when a write
  // or the rename failed; the earlier file then stays. Only the first call
  // does anything.
  Status commit(bool sync);
  // As commit, but where a write failed, what the writes before it wrote
  // is put in place, cut after the last of them.
  Status commit_written(bool sync);
  // Gives the output up: the new file goes, only if it is still the one
  // made here, and the earlier file stays as it was; a stream is closed.
  void abandon();

  // "cannot write NAME: reason" of the first write that failed; empty before.
  const std::string& write_error() const { return write_error_; }
  bool is_open() const { return fd_ >= 0; }
  // Whether the bytes go straight to a stream (standard output, a pipe, a
  // terminal), not to a file; known once open.
  bool is_stream() const { return kind_ == Kind::kStream; }
  const std::string& path() const { return path_; }

 private:
  enum class Kind { kStream, kReplace, kInPlace };

  Status open_descriptor(int fd);
  int find_link_end(int parent, const std::string& base);
  Status open_new(Naming naming);
  Status open_regular(int parent, const std::string& base, int target, Fallback fallback, Naming naming);
  Status open_in_place(int fd);
  bool create_new(Naming naming, unsigned mode, bool unnamed_only, int* err);
  void note_temp();
  void drop_new();
  bool put_in_place(bool sync, int* err);
  bool link_in_place(int* err);
  int link_unnamed(const std::string& name);
  bool copy_in_place(int from, bool sync, int* err);
  bool temp_holds_new() const;
  void remove_temp();
  void discard();

  std::string path_;  // as the user gave it, for messages
  Kind kind_ = Kind::kStream;
  int fd_ = -1;          // what is written to
  bool owns_fd_ = false; // false for a descriptor of the program's, as standard output
  int dir_ = -1;         // the directory of the file replaced
  std::string name_;     // its entry there
  bool exclusive_ = false;  // the new file is linked under name_, which holds nothing yet
  std::string temp_;     // the new file's name there, once it has one
  FileId temp_id_;       // the new file, once made
  int temp_mark_ = -1;   // its leftover mark
  int earlier_fd_ = -1;  // the earlier file, open for writing in place at the end
  bool has_earlier_ = false;
  unsigned earlier_mode_ = 0;
  unsigned earlier_uid_ = 0;
  unsigned earlier_gid_ = 0;
  std::uint64_t written_ = 0;
  int write_errno_ = 0;  // the first failed write's errno
  std::string write_error_;
  bool committed_ = false;
  std::string error_;    // why the commit failed
};

// Writes `bytes` to `path` by the rules above. When it fails nothing is
// replaced.
Status write_output_file(const std::string& path, std::span<const std::uint8_t> bytes, bool sync,
                         Fallback fallback = Fallback::kNone);

// Writes `bytes` over the entry `name` of the private directory open as
// `dirfd`, or a new file there of mode 0600, and cuts it to their length;
// a link there is not followed.
Status write_private_file_at(int dirfd, const char* name, std::span<const std::uint8_t> bytes);

#ifdef PAINT16_TEST_HOOKS
// Test builds: called with the path between its resolving and its opening,
// so that a test can swap what the path names at that moment.
extern void (*g_output_file_resolved)(const std::string& path);
// Test builds: true makes every new file a named one, as on a file system
// without unnamed files.
extern bool g_output_file_named_only;
#endif

}  // namespace paint16
