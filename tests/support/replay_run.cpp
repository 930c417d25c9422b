/*
 * Runs the paint16 binary in a forked child inside a working directory and gathers its exit
 * status, standard error and final screenshot. run_replay writes the script and hands it to
 * run_paint16, then read_screen_png turns the picture into palette indices. Directories from
 * make_temp_dir are recorded and removed at normal exit; the file helpers let tests prepare a
 * directory and look at what a run left there.
 */
#include "support/replay_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "platform/graphics.h"
#include "platform/png_io.h"
#include "support/x_session.h"

namespace paint16::test {
namespace {

// A hung child is killed after this many seconds; the alarm survives exec.
constexpr unsigned kChildTimeoutSeconds = 120;

}  // namespace

namespace {

// The directories a test program made, removed when it ends. Each is
// removed only by the process that made it, not by a forked child that
// exits normally.
class MadeDirectories {
 public:
  ~MadeDirectories() {
    for (const auto& [owner, path] : made_) {
      if (owner == getpid()) remove_tree(path);
    }
  }
  void add(const std::string& path) { made_.emplace_back(getpid(), path); }

 private:
  // A test may have taken the write or search permission from a directory.
  static void remove_tree(const std::string& path) {
    namespace fs = std::filesystem;
    // Errors go into this code and are dropped, so that these calls do not throw out of the
    // destructor.
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      // The iterator descends into a directory only at the next increment, so the permissions are
      // restored just in time. Links are skipped because changing permissions through one would
      // reach its target, perhaps outside the tree.
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(path, ignored);
  }

  std::vector<std::pair<pid_t, std::string>> made_;
};

// Built on first use and destroyed at normal exit, which is what triggers the removal.
MadeDirectories& made_directories() {
  static MadeDirectories made;
  return made;
}

}  // namespace

std::string make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/paint16-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    ADD_FAILURE() << "mkdtemp failed";
    return "/tmp";
  }
  made_directories().add(buf.data());
  return buf.data();
}

int run_paint16(const std::vector<std::string>& args, const std::string& workdir, std::string* stderr_text) {
  const std::string err_path = workdir + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes its copy of the output buffers. Status 126 means the directory could not be entered,
    // 127 that exec failed.
    if (chdir(workdir.c_str()) != 0) _exit(126);
    int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 2);
      close(fd);
    }
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    // A sanitizer report must not pass for the status 1 of Exit.
    setenv("ASAN_OPTIONS", "exitcode=99:detect_leaks=1", 0);
    // The final 0, here and for ASAN_OPTIONS, keeps a value already set in the environment.
    setenv("UBSAN_OPTIONS", "exitcode=98:print_stacktrace=1", 0);
    // No display: a window run that gives up would wait on its dialog.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    alarm(kChildTimeoutSeconds);
    std::vector<char*> argv;
    std::string binary = PAINT16_BINARY;
    argv.push_back(binary.data());
    // execv wants pointers to mutable characters. They point into this copy, which must not be
    // resized once they are taken.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Read after the wait, when the child has finished writing.
  if (stderr_text) *stderr_text = file_text(err_path);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by a signal has no exit status; one stopped by the alarm gives 128 + 14 = 142 on
  // Linux.
  return 128 + WTERMSIG(status);
}

ReplayResult run_replay(const std::string& script, const std::string& workdir,
                        const std::vector<std::string>& extra_args) {
  ReplayResult r;
  r.workdir = workdir.empty() ? make_temp_dir() : workdir;
  const std::string script_path = r.workdir + "/script.txt";
  const std::string shot_path = r.workdir + "/final.png";
  {
    // The inner block closes the stream, so the script is flushed to disk before the binary reads
    // it.
    std::ofstream out(script_path, std::ios::binary);
    out << script;
  }
  // In a reused directory, an earlier run's screenshot would otherwise pass for this one's.
  std::remove(shot_path.c_str());
  std::vector<std::string> args = {"--replay", script_path, "--screenshot", shot_path};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  r.status = run_paint16(args, r.workdir, &r.stderr_text);
  // A run that wrote no screenshot leaves the screen empty without failing the test here; the
  // caller decides what that means.
  if (access(shot_path.c_str(), R_OK) == 0) r.screen = read_screen_png(shot_path);
  return r;
}

Screen read_screen_png(const std::string& path) {
  Screen s;
  const Result<RgbImage> read = read_png(path);
  if (!read) {
    ADD_FAILURE() << read.message();
    return s;
  }
  const RgbImage& img = *read;
  if (img.width != kScreenWidth || img.height != kScreenHeight) {
    ADD_FAILURE() << path << " is " << img.width << "x" << img.height;
    return s;
  }
  s.pixels.resize(img.pixels.size());
  for (std::size_t i = 0; i < img.pixels.size(); ++i) {
    const int idx = palette_index_of(img.pixels[i]);
    if (idx < 0) {
      ADD_FAILURE() << path << ": pixel " << i << " is not a palette colour";
      // One foreign colour discards the whole picture, so callers get either a full screen or an
      // empty one.
      return Screen{};
    }
    s.pixels[i] = static_cast<std::uint8_t>(idx);
  }
  return s;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so a late write error shows in the check below.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  // readdir promises no order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace paint16::test
