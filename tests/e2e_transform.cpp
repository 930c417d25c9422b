#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/layout.h"
#include "platform/graphics.h"
#include "io/pixel_stream.h"
#include "support/memory_screen.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

using test::entries;
using test::exists;
using test::ReplayResult;
using test::run_replay;
using test::Screen;

// Presses that choose a transform or a colour, button down then up.
const std::string kTran = "mouse 40 270 1\nmouse 40 270 0\n";
const std::string kRot = "mouse 40 310 1\nmouse 40 310 0\n";
const std::string kScal = "mouse 40 350 1\nmouse 40 350 0\n";
const std::string kLightMagenta = "mouse 185 450 1\nmouse 185 450 0\n";
const std::string kLightGreen = "mouse 275 450 1\nmouse 275 450 0\n";

// With the pencil: a light magenta stroke (200..205, 150) over a light green
// one (200..205, 151), light green left as the current colour.
const std::string kStrokes = kLightMagenta + "mouse 200 150 1\nmouse 205 150 1\nmouse 205 150 0\n" + kLightGreen +
                             "mouse 200 151 1\nmouse 205 151 1\nmouse 205 151 0\n";

// A selection from (190,140) to (215,160) around the strokes.
const std::string kSelect = "mouse 190 140 1\nmouse 215 160 1\nmouse 215 160 0\n";

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Points $XDG_RUNTIME_DIR, which the program inherits, at a new empty
// directory while in scope.
class RuntimeDir {
 public:
  RuntimeDir() : path_(test::make_temp_dir()) {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) old_ = v;
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~RuntimeDir() {
    if (old_) {
      setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    rmdir(path_.c_str());
  }
  RuntimeDir(const RuntimeDir&) = delete;
  RuntimeDir& operator=(const RuntimeDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> old_;
};

// Starts `paint16 --replay SCRIPT --screenshot SHOT` in `dir` and returns at once.
pid_t start_replay(const std::string& dir, const std::string& script, const std::string& shot) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    alarm(120);
    execl(PAINT16_BINARY, PAINT16_BINARY, "--replay", script.c_str(), "--screenshot", shot.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The exit status of a started program; 128 + N when signal N ended it.
int wait_for(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ReplayResult run(const std::string& script) {
  ReplayResult r = run_replay(script);
  EXPECT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_FALSE(r.screen.empty());
  return r;
}

TEST(TransformE2E, TranslateStaysTheToolForTheNextPress) {
  const ReplayResult r = run(kStrokes + kTran + kSelect + "mouse 300 250 1\nmouse 300 250 0\n" +
                             // A second selection around the strokes' new place.
                             "mouse 300 240 1\nmouse 330 270 1\nmouse 330 270 0\nmouse 400 300 1\nmouse 400 300 0\n");
  ASSERT_FALSE(r.screen.empty());
  const Screen& s = r.screen;
  for (int x = 200; x <= 205; ++x) {
    EXPECT_EQ(s.at(x, 150), WHITE);
    EXPECT_EQ(s.at(x + 110, 260), WHITE) << "moved on by the second use";
    EXPECT_EQ(s.at(x + 210, 320), LIGHTMAGENTA);
    EXPECT_EQ(s.at(x + 210, 321), LIGHTGREEN);
  }
  EXPECT_EQ(s.at(190, 150), WHITE) << "the outline in light green turned white";
  EXPECT_EQ(s.at(215, 140), WHITE);
  EXPECT_FALSE(exists(r.workdir + "/tra.c")) << "the region goes to the session's own directory";
}

TEST(TransformE2E, RotateTurnsTheStrokesUpright) {
  // About (202, 150): (i, j) goes to (202 - (j - 150), 150 + (i - 202)).
  const Screen s = run(kStrokes + kRot + "mouse 190 140 1\nmouse 215 160 1\nmouse 215 160 0\n").screen;
  ASSERT_FALSE(s.empty());
  for (int i = 200; i <= 205; ++i) {
    EXPECT_EQ(s.at(202, 150 + i - 202), LIGHTMAGENTA) << i;
    EXPECT_EQ(s.at(201, 150 + i - 202), LIGHTGREEN) << i;
    if (i < 201 || i > 202) {
      EXPECT_EQ(s.at(i, 150), WHITE) << i;
    }
  }
}

TEST(TransformE2E, ScaleEchoesBothFactorsAndRemovesThePrompt) {
  // Sx "2", Enter; Sy typed as "1.00", of which only "1.0" is kept and echoed.
  const ReplayResult r = run(kStrokes + kScal + kSelect + "type 2\nkey 13\ntype 1.00\nshot echo.png\nkey 13\n");
  ASSERT_FALSE(r.screen.empty());
  const Screen echo = test::read_screen_png(r.workdir + "/echo.png");
  ASSERT_FALSE(echo.empty());

  // The same box and echo drawn here, with the graphics layer alone.
  test::start_memory_screen();
  setfillstyle(SOLID_FILL, YELLOW);
  bar(kPromptBox.x1, kPromptBox.y1, kPromptBox.x2, kPromptBox.y2);
  setcolor(BLACK);
  outtextxy(265, 225, "Enter Sx & Sy values");
  setfillstyle(SOLID_FILL, GREEN);
  bar(kPromptField.x1, kPromptField.y1, kPromptField.x2, kPromptField.y2);
  moveto(278, 260);
  outtext("2 1.0");
  for (int x = kPromptBox.x1; x <= kPromptBox.x2; ++x)
    for (int y = kPromptBox.y1; y <= kPromptBox.y2; ++y) ASSERT_EQ(echo.at(x, y), getpixel(x, y)) << x << "," << y;

  // Sx = 2 about x = 202: (i, j) becomes the block (2i - 202, j), 2 wide.
  const Screen& s = r.screen;
  for (int x = 198; x <= 209; ++x) {
    EXPECT_EQ(s.at(x, 150), LIGHTMAGENTA) << x;
    EXPECT_EQ(s.at(x, 151), LIGHTGREEN) << x;
  }
  EXPECT_EQ(s.at(197, 150), WHITE);
  EXPECT_EQ(s.at(210, 150), WHITE);
  for (int x = kPromptBox.x1; x <= kPromptBox.x2; ++x)
    for (int y = kPromptBox.y1; y <= kPromptBox.y2; ++y) ASSERT_EQ(s.at(x, y), WHITE) << x << "," << y;
  EXPECT_FALSE(exists(r.workdir + "/exa.c")) << "the prompt background goes to the session's own directory";
}

TEST(TransformE2E, AHugeFactorFinishes) {
  // 300 by 270 about (300, 235) by 999 and 999: the blocks of columns 299 and
  // 300 and of rows 234 and 235 cover the whole target. Row 234 is light
  // magenta there and row 235 white, so the upper part turns light magenta.
  const Screen s = run(kLightMagenta + "mouse 290 234 1\nmouse 310 234 1\nmouse 310 234 0\n" + kScal +
                       "mouse 150 100 1\nmouse 450 370 1\nmouse 450 370 0\ntype 999 999\nkey 13\n")
                       .screen;
  ASSERT_FALSE(s.empty());
  for (int x = kTargetBounds.x1; x <= kTargetBounds.x2; ++x)
    for (int y = kTargetBounds.y1; y <= kTargetBounds.y2; ++y)
      ASSERT_EQ(s.at(x, y), y <= 234 ? LIGHTMAGENTA : WHITE) << x << "," << y;
  EXPECT_EQ(s.at(99, 200), WHITE) << "left of the target the canvas stays";
  EXPECT_EQ(s.at(70, 200), BLACK);
}

const std::string kSaveMenu = "mouse 220 30 1\nmouse 220 30 0\n";
const std::string kLoadMenu = "mouse 160 30 1\nmouse 160 30 0\n";
const std::string kSaveAsMenu = "mouse 290 30 1\nmouse 290 30 0\n";

TEST(TransformE2E, UserFilesNamedLikeTheScratchFilesSurviveEveryCommand) {
  // Translate, rotate, scale, Save, Load, Save As and Exit, in a directory
  // holding a user's tra, tra.c and exa.c, and again in an empty one.
  const std::string script = kStrokes + kTran + kSelect + "mouse 300 250 1\nmouse 300 250 0\n" + kRot +
                             "mouse 280 230 1\nmouse 330 270 1\nmouse 330 270 0\n" + kScal +
                             "mouse 280 230 1\nmouse 350 290 1\nmouse 350 290 0\n" + kSaveMenu + kLoadMenu +
                             kSaveAsMenu + "shot end.png\nmouse 600 30 1\nmouse 600 30 0\n" +
                             "type 2\nkey 13\ntype 2\nkey 13\n" + test::key_codes("NONAME\r") +
                             test::key_codes("pic\r");
  const std::string users[] = {"tra", "tra.c", "exa.c"};
  const std::string source = "#include <stdio.h>\nint main(void) { puts(\"tra\"); return 0; }\n";
  const RuntimeDir runtime;
  const std::string with = test::make_temp_dir();
  for (const std::string& f : users) write_text(with + "/" + f, f + ": " + source);
  const ReplayResult a = run_replay(script, with);
  const ReplayResult b = run_replay(script);
  ASSERT_EQ(a.status, 1) << a.stderr_text;
  ASSERT_EQ(b.status, 1) << b.stderr_text;
  for (const std::string& f : users) {
    const auto kept = test::read_file(with + "/" + f);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), f + ": " + source) << f;
    EXPECT_FALSE(exists(b.workdir + "/" + f)) << f;
  }
  EXPECT_EQ(entries(with), (std::vector<std::string>{"NONAME", "end.png", "exa.c", "final.png", "pic", "script.txt",
                                                     "stderr.txt", "tra", "tra.c"}));
  EXPECT_EQ(test::read_file(with + "/NONAME"), test::read_file(b.workdir + "/NONAME"));
  EXPECT_EQ(test::read_file(with + "/pic"), test::read_file(b.workdir + "/pic"));
  EXPECT_TRUE(test::read_screen_png(with + "/end.png").pixels == test::read_screen_png(b.workdir + "/end.png").pixels);
  EXPECT_EQ(entries(runtime.path()), std::vector<std::string>{}) << "the scratch directory is gone after Exit";
}

TEST(TransformE2E, TwoProgramsInOneDirectoryGiveThePicturesEachGivesAlone) {
  // Each fills the canvas with a colour of its own and rotates one region
  // many times; a region read back from the other's file would show its
  // colour.
  const auto script = [](const std::string& swatch, const std::string& name) {
    std::string s = "mouse 55 115 1\nmouse 55 115 0\n" + swatch + "mouse 300 300 1\nmouse 300 300 0\n" + kRot;
    for (int i = 0; i < 1000; ++i) s += "mouse 150 100 1\nmouse 450 380 1\nmouse 450 380 0\n";
    return s + kSaveAsMenu + test::key_codes(name + "\r");
  };
  const std::string red = script("mouse 240 420 1\nmouse 240 420 0\n", "red");
  const std::string blue = script("mouse 150 420 1\nmouse 150 420 0\n", "blue");
  const RuntimeDir runtime;
  const std::string alone_red = test::make_temp_dir();
  const std::string alone_blue = test::make_temp_dir();
  const std::string both = test::make_temp_dir();
  for (const std::string& dir : {alone_red, both}) write_text(dir + "/red.txt", red);
  for (const std::string& dir : {alone_blue, both}) write_text(dir + "/blue.txt", blue);
  EXPECT_EQ(wait_for(start_replay(alone_red, "red.txt", "red.png")), 0);
  EXPECT_EQ(wait_for(start_replay(alone_blue, "blue.txt", "blue.png")), 0);
  const pid_t r = start_replay(both, "red.txt", "red.png");
  const pid_t b = start_replay(both, "blue.txt", "blue.png");
  EXPECT_EQ(wait_for(r), 0);
  EXPECT_EQ(wait_for(b), 0);
  ASSERT_EQ(test::read_file(alone_red + "/red").size(), 197091u);
  EXPECT_TRUE(test::read_file(both + "/red") == test::read_file(alone_red + "/red"));
  EXPECT_TRUE(test::read_file(both + "/blue") == test::read_file(alone_blue + "/blue"));
  EXPECT_TRUE(test::read_screen_png(both + "/red.png").pixels == test::read_screen_png(alone_red + "/red.png").pixels);
  EXPECT_TRUE(test::read_screen_png(both + "/blue.png").pixels ==
              test::read_screen_png(alone_blue + "/blue.png").pixels);
  EXPECT_EQ(entries(both), (std::vector<std::string>{"blue", "blue.png", "blue.txt", "red", "red.png", "red.txt"}));
  EXPECT_EQ(entries(runtime.path()), std::vector<std::string>{});
}

TEST(TransformE2E, ASignalThatEndsAReplayRemovesTheScratchDirectory) {
  // A rotation makes the scratch directory; the long wait after it is cut
  // short by each signal in turn.
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const RuntimeDir runtime;
    const std::string dir = test::make_temp_dir();
    write_text(dir + "/s.txt", kStrokes + kRot + kSelect + "mouse 600 300 0 1000000000\n");
    const pid_t pid = start_replay(dir, "s.txt", "end.png");
    for (int i = 0; i < 2000 && entries(runtime.path()).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(entries(runtime.path()).size(), 1u) << "the scratch directory was made";
    kill(pid, sig);
    EXPECT_EQ(wait_for(pid), 128 + sig) << "the signal ends it as before";
    EXPECT_EQ(entries(runtime.path()), std::vector<std::string>{}) << sig;
  }
}

}  // namespace
}  // namespace paint16
