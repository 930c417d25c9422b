// Files that must not outlive the process: the temporary file of a Save
// while it is being written, and the session's scratch directory. Where
// SIGTERM, SIGINT or SIGHUP would end the process outright, a handler
// removes them first and then lets the signal end the process as before.
// Where something else handles those signals, the process goes on, the
// session ends through its normal path, and its own code removes them.
#pragma once

#include <string>

namespace paint16 {

// A file or empty directory marked for removal; kNoLeftover when the mark
// could not be made (the path is too long, or every slot is taken).
using Leftover = int;
inline constexpr Leftover kNoLeftover = -1;

enum class LeftoverKind { kFile, kDirectory };

// Marks `path` for removal should one of the signals end this process
// before unmark_leftover; files go before directories. Installs the
// handler, for each signal whose action is still the default, on first use.
Leftover mark_leftover(const std::string& path, LeftoverKind kind);

// Takes the mark off again, once the path is gone or kept for good.
void unmark_leftover(Leftover mark);

}  // namespace paint16
