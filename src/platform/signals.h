// The signals the program handles, all in one place.
//
// - SIGPIPE and SIGXFSZ are ignored, so that a write into a closed pipe or
//   past the file size limit fails with EPIPE or EFBIG and takes the normal
//   error path instead of killing the program.
// - SIGTERM, SIGINT and SIGHUP end the program. Files and directories
//   marked as leftovers are removed first, and the signal then ends the
//   process as it would have without a handler. A session that ends in its
//   own time (the window) registers a handler of its own instead: it is
//   called, the process goes on, and the session's own code removes what
//   it made.
//
// A signal already handled when the program starts (a test's handler) is
// left as it is, except where a session registers its own; one ignored
// then (nohup, a parent's choice) stays ignored, session or not.
#pragma once

#include <signal.h>
#include <sys/stat.h>

namespace paint16 {

// Takes over the signals above where their action is still the default;
// done again on every call, so that it may be called wherever a file is
// about to be written.
void install_signal_handlers();

// From now on SIGTERM, SIGINT and SIGHUP call `handler` (async-signal-safe
// work only) and no longer end the process; nullptr goes back to removing
// the leftovers and ending it.
void handle_ending_signals(void (*handler)(int));

// An entry marked for removal; kNoLeftover when the mark could not be made
// (the name is too long, or every slot is taken).
using Leftover = int;
inline constexpr Leftover kNoLeftover = -1;

enum class LeftoverKind { kFile, kDirectory };

// Which file an entry is: its device and inode. kAnyFile stands for
// whatever the entry holds, for entries of a directory of the process's
// own that no one else may change.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
};
inline constexpr FileId kAnyFile{};
inline FileId file_id(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// Marks the entry `name` of the directory open as `dirfd` for removal,
// should an ending signal end this process before unmark_leftover; files
// go before directories. The entry is removed only while it is still the
// file `made`: a neighbour's file put under its name stays. `dirfd` must
// stay open while marked. Made and marked under EndingSignalsHeld, an
// entry is never left unmarked.
Leftover mark_leftover(int dirfd, const char* name, LeftoverKind kind, FileId made);

// Takes the mark off again, once the entry is gone or kept for good.
void unmark_leftover(Leftover mark);

// Holds SIGTERM, SIGINT and SIGHUP back for its lifetime, for work that
// makes an entry and marks it only afterwards: a signal in between would
// leave the entry behind. A signal that came meanwhile arrives at the end.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace paint16
