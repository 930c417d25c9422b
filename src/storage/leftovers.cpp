#include "storage/leftovers.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

namespace paint16 {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written only outside the handler, and marked last, so the handler sees a
// slot either unmarked or whole.
struct Slot {
  volatile sig_atomic_t marked = 0;
  pid_t owner = 0;  // a forked child removes nothing of its parent's
  LeftoverKind kind = LeftoverKind::kFile;
  char path[PATH_MAX] = {};
};

Slot slots[8];

void remove_marked(LeftoverKind kind, pid_t self) {
  for (Slot& s : slots) {
    if (s.marked == 0 || s.kind != kind || s.owner != self) continue;
    if (kind == LeftoverKind::kFile) {
      ::unlink(s.path);
    } else {
      ::rmdir(s.path);
    }
  }
}

// Only async-signal-safe calls from here on.
extern "C" void on_ending_signal(int sig) {
  const int saved_errno = errno;
  const pid_t self = ::getpid();
  remove_marked(LeftoverKind::kFile, self);
  remove_marked(LeftoverKind::kDirectory, self);
  // SA_RESETHAND has put the default action back: the signal raised again
  // ends the process as it would have without this handler.
  ::raise(sig);
  errno = saved_errno;
}

void install_handler_where_default() {
  for (const int sig : kEndingSignals) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) != 0) continue;
    if ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction act {};
    act.sa_handler = on_ending_signal;
    sigemptyset(&act.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&act.sa_mask, other);
    act.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &act, nullptr);
  }
}

}  // namespace

Leftover mark_leftover(const std::string& path, LeftoverKind kind) {
  if (path.size() >= PATH_MAX) return kNoLeftover;
  for (Leftover i = 0; i < static_cast<Leftover>(std::size(slots)); ++i) {
    Slot& s = slots[i];
    if (s.marked != 0) continue;
    s.owner = ::getpid();
    s.kind = kind;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    s.marked = 1;
    // Checked each time: a handler put in and taken out again since (the
    // window's) leaves the default behind.
    install_handler_where_default();
    return i;
  }
  return kNoLeftover;
}

void unmark_leftover(Leftover mark) {
  if (mark >= 0 && mark < static_cast<Leftover>(std::size(slots))) slots[mark].marked = 0;
}

}  // namespace paint16
