// End-to-end helpers: run the real paint16 binary on a replay script.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/pixels.h"
#include "support/script_lines.h"

namespace paint16::test {

struct ReplayResult {
  int status = -1;          // exit status of the process
  std::string stderr_text;  // what it printed on standard error
  Screen screen;            // the final screenshot (--screenshot)
  std::string workdir;      // the directory it ran in (its current directory)
};

// A new empty directory under the system's temporary directory, removed
// with all it holds when the test program ends.
std::string make_temp_dir();

// Writes `script` to a file in `workdir` (a new temporary directory when
// empty), runs `paint16 --replay FILE --screenshot FILE` there with `extra_args`
// added, and returns what came of it.
ReplayResult run_replay(const std::string& script, const std::string& workdir = "",
                        const std::vector<std::string>& extra_args = {});

// Runs the binary with the given arguments in `workdir`; returns the exit status.
int run_paint16(const std::vector<std::string>& args, const std::string& workdir,
                std::string* stderr_text = nullptr);

// Reads a PNG written by paint16 back into palette indices; fails the test on error.
Screen read_screen_png(const std::string& path);

// Bytes of a file, empty when it cannot be read.
std::vector<std::uint8_t> read_file(const std::string& path);
// Writes `bytes` as the whole of the file at `path`; fails the test when it cannot.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Whether there is anything at `path`, a dangling link included.
bool exists(const std::string& path);
// The names in a directory but . and .., sorted; empty when it cannot be read.
std::vector<std::string> entries(const std::string& dir);

// Runs `body` in a forked child; its exit status, or 128 + the signal that ended it.
template <typename Body>
int in_child(Body body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace paint16::test
