#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

namespace paint16 {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

// Written only outside the handler, and marked last, so the handler sees a
// slot either unmarked or whole.
struct Slot {
  volatile sig_atomic_t marked = 0;
  pid_t owner = 0;  // a forked child removes nothing of its parent's
  LeftoverKind kind = LeftoverKind::kFile;
  FileId made;
  int dirfd = -1;
  char name[NAME_MAX + 1] = {};
};

// At file scope, as the signal handler reaches them.
Slot slots[16];

// The session's own handler, when one is registered.
void (*volatile session_handler)(int) = nullptr;

void remove_marked(LeftoverKind kind, pid_t self) {
  for (Slot& s : slots) {
    if (s.marked == 0 || s.kind != kind || s.owner != self) continue;
    // fstatat is safe here; a name that is another file now stays.
    struct stat now {};
    const bool any = s.made.dev == kAnyFile.dev && s.made.ino == kAnyFile.ino;
    if (!any && (::fstatat(s.dirfd, s.name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != s.made.dev ||
                 now.st_ino != s.made.ino)) {
      continue;
    }
    ::unlinkat(s.dirfd, s.name, kind == LeftoverKind::kDirectory ? AT_REMOVEDIR : 0);
  }
}

// Only async-signal-safe calls from here on.
extern "C" void on_ending_signal(int sig) {
  const int saved_errno = errno;
  if (void (*handler)(int) = session_handler) {
    handler(sig);
    errno = saved_errno;
    return;
  }
  const pid_t self = ::getpid();
  remove_marked(LeftoverKind::kFile, self);
  remove_marked(LeftoverKind::kDirectory, self);
  // The default action back, and the signal raised again: it ends the
  // process as it would have without this handler.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  errno = saved_errno;
}

// The ending signals ignored when the program first took over its
// signals (nohup, a parent's choice): they stay ignored, whoever handles
// the others.
// The process's, not a session's: noted once, before any handler is set.
bool ignored_from_start[std::size(kEndingSignals)] = {};
bool start_noted = false;

void note_start() {
  if (start_noted) return;
  start_noted = true;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    struct sigaction now {};
    ignored_from_start[i] = ::sigaction(kEndingSignals[i], nullptr, &now) == 0 &&
                            (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
  }
}

bool is_default(int sig) {
  struct sigaction now {};
  return ::sigaction(sig, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL;
}

void catch_ending_signal(int sig) {
  struct sigaction act {};
  act.sa_handler = on_ending_signal;
  sigemptyset(&act.sa_mask);
  for (const int other : kEndingSignals) sigaddset(&act.sa_mask, other);
  ::sigaction(sig, &act, nullptr);
}

}  // namespace

void install_signal_handlers() {
  note_start();
  for (const int sig : kWriteSignals) {
    if (is_default(sig)) ::signal(sig, SIG_IGN);
  }
  for (const int sig : kEndingSignals) {
    if (is_default(sig)) catch_ending_signal(sig);
  }
}

void handle_ending_signals(void (*handler)(int)) {
  note_start();
  session_handler = handler;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (!ignored_from_start[i]) catch_ending_signal(kEndingSignals[i]);
  }
  for (const int sig : kWriteSignals) {
    if (is_default(sig)) ::signal(sig, SIG_IGN);
  }
}

Leftover mark_leftover(int dirfd, const char* name, LeftoverKind kind, FileId made) {
  const std::size_t length = std::strlen(name);
  if (length > NAME_MAX) return kNoLeftover;
  install_signal_handlers();
  for (Leftover i = 0; i < static_cast<Leftover>(std::size(slots)); ++i) {
    Slot& s = slots[i];
    if (s.marked != 0) continue;
    s.owner = ::getpid();
    s.kind = kind;
    s.made = made;
    s.dirfd = dirfd;
    std::memcpy(s.name, name, length + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    s.marked = 1;
    return i;
  }
  return kNoLeftover;
}

void unmark_leftover(Leftover mark) {
  if (mark >= 0 && mark < static_cast<Leftover>(std::size(slots))) slots[mark].marked = 0;
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int sig : kEndingSignals) sigaddset(&ending, sig);
  ::pthread_sigmask(SIG_BLOCK, &ending, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace paint16
