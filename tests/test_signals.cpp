// The signal module: ending signals remove what was marked and end the
// process, unless a session handles them; the write signals are ignored
// where nothing else handles them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/signals.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

// Set inside a signal handler, which is why it is a volatile sig_atomic_t.
volatile sig_atomic_t session_saw = 0;
extern "C" void note_signal(int sig) { session_saw = sig; }

TEST(Signals, AnEndingSignalRemovesWhatIsMarkedUnlessASessionHandlesIt) {
  const std::string dir = test::make_temp_dir();
  struct Case {
    const char* what;
    bool session;
    bool swapped;       // another file has taken the marked one's name since
    int status;         // of the child
    bool file_remains;
  };
  const Case cases[] = {
      {"no session", false, false, 128 + SIGTERM, false},
      {"a session's handler", true, false, 0, true},
      {"another file under the name", false, true, 128 + SIGTERM, true},
  };
  for (const Case& c : cases) {
    test::write_file(dir + "/left", {1});
    const int status = test::in_child([&] {
      signal(SIGTERM, SIG_DFL);
      const int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
      struct stat made {};
      if (fstatat(dirfd, "left", &made, 0) != 0) return 3;
      const Leftover mark = mark_leftover(dirfd, "left", LeftoverKind::kFile, file_id(made));
      if (mark == kNoLeftover) return 3;
      if (c.swapped) {
        test::write_file(dir + "/other", {2});
        if (rename((dir + "/other").c_str(), (dir + "/left").c_str()) != 0) return 3;
      }
      if (c.session) handle_ending_signals(note_signal);
      raise(SIGTERM);
      return session_saw == SIGTERM ? 0 : 4;
    });
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(test::exists(dir + "/left"), c.file_remains) << c.what;
  }
}

TEST(Signals, WriteSignalsAreIgnoredOnlyWhereNothingHandlesThem) {
  const int status = test::in_child([] {
    // One signal is put at its default and the other given a handler before the install, so one
    // child covers both outcomes. The sigaction calls below pass a null new action, which reports
    // the current one without changing it.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, note_signal);
    install_signal_handlers();
    struct sigaction pipe_action {}, size_action {};
    sigaction(SIGPIPE, nullptr, &pipe_action);
    sigaction(SIGXFSZ, nullptr, &size_action);
    if (pipe_action.sa_handler != SIG_IGN) return 1;
    if (size_action.sa_handler != note_signal) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0) << "1: SIGPIPE not ignored, 2: a handler of the program's replaced";
}

TEST(Signals, ASignalIgnoredFromTheStartStaysIgnored) {
  // As under nohup: SIGHUP ignored before the program takes over, which
  // neither the program's handler nor a session's may undo.
  const int status = test::in_child([] {
    signal(SIGHUP, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    install_signal_handlers();
    raise(SIGHUP);
    handle_ending_signals(note_signal);
    raise(SIGHUP);
    if (session_saw != 0) return 1;
    handle_ending_signals(nullptr);
    raise(SIGHUP);
    struct sigaction hup {}, term {};
    sigaction(SIGHUP, nullptr, &hup);
    sigaction(SIGTERM, nullptr, &term);
    if (hup.sa_handler != SIG_IGN) return 2;
    return term.sa_handler != SIG_DFL && term.sa_handler != SIG_IGN ? 0 : 3;
  });
  EXPECT_EQ(status, 0) << "1: the session saw it, 2: no longer ignored, 3: SIGTERM not handled, "
                       << 128 + SIGHUP << ": it ended the program";
}

}  // namespace
}  // namespace paint16
