// Save, Load, New, Save As and Clear through the real program, and the
// picture files they leave behind.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::canvas_interior;
using test::count_of_colour;
using test::entries;
using test::exists;
using test::picture_file_bytes;
using test::ReplayResult;
using test::Screen;
using test::write_file;

constexpr int kWhite = 15, kBlack = 0, kBlue = 1, kRed = 4, kLightGray = 7, kLightGreen = 10, kYellow = 14;
constexpr int kGreen = 2, kLightMagenta = 13;
// The interior of the frame that runs from (70, 40) to (620, 400): 620 - 70 - 1 = 549 columns and
// 400 - 40 - 1 = 359 rows, which makes 549 * 359 = 197091 pixels.
constexpr int kPictureWidth = 549, kPictureHeight = 359;
constexpr std::size_t kPicturePixels = 197091;

// A click on the canvas: button down, then up.
std::string click(int x, int y) { return test::press_release(x, y); }
// One read with the button down on the menu bar, a tool cell or a swatch.
// Mouse reads and keys are queued apart, so a shot placed after the keys a
// command takes is due while that command still waits for its last key.
std::string press(int x, int y) { return test::mouse_line(x, y, 1); }
const std::string kNew = press(100, 30);
const std::string kLoad = press(160, 30);
const std::string kSave = press(220, 30);
const std::string kSaveAs = press(290, 30);
const std::string kClear = press(360, 30);
const std::string kTextTool = press(25, 205);
const std::string kRectTool = press(25, 115);
const std::string kSolidFill = press(415, 420);
const std::string kLightGreenSwatch = press(270, 450);
const std::string kLightMagentaSwatch = press(180, 450);
const std::string kRedSwatch = press(240, 420);

std::string keys(const std::string& text) { return test::key_codes(text); }
// A typed name ended with Enter.
std::string name(const std::string& text) { return keys(text + "\r"); }

// A picture with every colour, light greens next to light magentas included.
Bytes test_picture() {
  Bytes p = test::random_colours(kPicturePixels, 12345);
  // Puts 13 and 10 side by side in both orders, and each of them next to itself, whatever the
  // random colours hold. Light green is the colour that takes an extra byte in a picture file.
  const Bytes start{13, 10, 10, 13, 13, 10, 0, 15};
  std::copy(start.begin(), start.end(), p.begin());
  return p;
}

// lstat does not follow links, so a symbolic link to a regular file gives false. The link tests
// below use that to tell a link that stayed from one replaced by a file.
bool is_regular_file(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Both corners are included: the colour box from (31, 421) to (79, 449) must count 49 * 29 = 1421
// pixels.
bool all(const Screen& s, int x1, int y1, int x2, int y2, int colour) {
  return count_of_colour(s, x1, y1, x2, y2, colour) == (x2 - x1 + 1) * (y2 - y1 + 1);
}

// The same area of two screens holds the same pixels.
bool same_area(const Screen& a, const Screen& b, int x1, int y1, int x2, int y2) {
  for (int x = x1; x <= x2; ++x)
    for (int y = y1; y <= y2; ++y)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// The program runs once, at the first call, and later calls share the result. The static also
// keeps the reference valid for tests that hold on to it.
const Screen& startup_screen() {
  static const Screen s = test::run_replay("mouse 0 0 0\n").screen;
  return s;
}

// Kept apart from the start-up screen because New paints the canvas frame white too and leaves the
// picture without a chosen name.
const Screen& screen_after_new() {
  static const Screen s = test::run_replay(kNew).screen;
  return s;
}

// The box is up with its field; the prompt's text row and the message row
// hold black glyphs.
void expect_prompt_box(const Screen& s, bool with_message) {
  // Samples two opposite corners of the yellow box and two of the green field. Text is 8 pixels
  // high, so the prompt covers rows 225 to 232 and a message rows 290 to 297. Without a message
  // that last strip must hold no black at all.
  EXPECT_EQ(s.at(250, 220), kYellow);
  EXPECT_EQ(s.at(430, 300), kYellow);
  EXPECT_EQ(s.at(275, 250), kGreen);
  EXPECT_EQ(s.at(400, 280), kGreen);
  EXPECT_GT(count_of_colour(s, 275, 225, 430, 232, kBlack), 0);
  EXPECT_EQ(count_of_colour(s, 275, 290, 430, 297, kBlack) > 0, with_message);
}

// NONAME counts as a name already given, so Save needs no keys here. The script supplies none, and
// the screen must end up as it was at start-up.
TEST(FilesE2E, SaveAtStartUpWritesNonameWithoutAPrompt) {
  const ReplayResult r = test::run_replay(kSave);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  // White takes one byte a pixel, so a blank picture is exactly 197091 bytes of 15.
  EXPECT_EQ(test::read_file(r.workdir + "/NONAME"), Bytes(kPicturePixels, kWhite));
  EXPECT_FALSE(exists(r.workdir + "/tra")) << "no prompt, so no work file";
  EXPECT_TRUE(r.screen.pixels == startup_screen().pixels);
}

// The 18 letters typed at (255, 222) cover x 255 to 398, within the box's 250 to 430, so the box
// has something to hide and restore. The prompt is shot before Enter is sent, which is what
// name("") does on its own. The Z at the end is drawn only if typing on the canvas still works
// after Save.
TEST(FilesE2E, SaveAfterNewAsksAndTheFileNeverHoldsTheBox) {
  // Light green text where the box will be, then Save asks for a name; the
  // text tool is current again afterwards.
  const std::string script = kNew + kTextTool + kLightGreenSwatch + "mouse 255 222 1\n" +
                             keys("ABCDEFGHIJKLMNOPQR\r") + "mouse 255 222 0\n" + "shot before.png\n" + kSave +
                             keys("pic") + "shot prompt.png\n" + name("") + "shot saved.png\n" +
                             "mouse 300 100 1\n" + name("Z") + "mouse 300 100 0\n";
  const ReplayResult r = test::run_replay(script);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Screen before = test::read_screen_png(r.workdir + "/before.png");
  const Screen prompt = test::read_screen_png(r.workdir + "/prompt.png");
  const Screen saved = test::read_screen_png(r.workdir + "/saved.png");

  expect_prompt_box(prompt, false);
  // Three characters of 8 pixels from x 278 end at 278 + 24 - 1 = 301.
  EXPECT_GT(count_of_colour(prompt, 278, 260, 301, 267, kBlack), 0) << "the typed name is echoed";
  EXPECT_GT(count_of_colour(before, 250, 220, 430, 300, kLightGreen), 0);
  EXPECT_TRUE(canvas_interior(saved) == canvas_interior(before)) << "the box leaves no trace";
  // Compared with the screen before the prompt opened, so any box pixel written to the file would
  // show up here.
  EXPECT_EQ(test::read_file(r.workdir + "/pic"), picture_file_bytes(canvas_interior(before)));

  EXPECT_FALSE(exists(r.workdir + "/tra")) << "the box's background goes to the session's own directory";

  EXPECT_GT(count_of_colour(saved, 420, 25, 443, 32, kBlue), 0) << "the name field shows pic";
  EXPECT_TRUE(all(saved, 392, 39, 550, 39, kLightGray)) << "Save paints the bar's bottom line grey";
  EXPECT_GT(count_of_colour(r.screen, 300, 100, 307, 107, kLightGreen), 0) << "the text tool is current again";
}

// The bytes on disk come from the test's own encoder, not from Save, so a mistake that Save and
// Load had in common would not cancel out.
TEST(FilesE2E, LoadTakesAFileWrittenByAnotherProgramAndSaveWritesItBack) {
  const std::string dir = test::make_temp_dir();
  const Bytes picture = test_picture();
  const Bytes file = picture_file_bytes(picture);
  write_file(dir + "/pic", file);
  const ReplayResult r = test::run_replay(kLoad + name("pic") + kSave, dir);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_TRUE(canvas_interior(r.screen) == picture);
  EXPECT_EQ(test::read_file(dir + "/pic"), file) << "Save writes to the loaded name, the same bytes";
  // Load leaves the canvas frame, the palettes and the menu bar's bottom line alone.
  const Screen& start = startup_screen();
  // These strips include the frame's own lines: row 400, column 70, column 620 and row 40. A Load
  // that drew one pixel beyond the interior would be caught.
  EXPECT_TRUE(same_area(r.screen, start, 0, 400, 639, 479));
  EXPECT_TRUE(same_area(r.screen, start, 0, 40, 70, 479));
  EXPECT_TRUE(same_area(r.screen, start, 620, 40, 639, 479));
  EXPECT_TRUE(same_area(r.screen, start, 0, 39, 639, 40));
  EXPECT_GT(count_of_colour(r.screen, 420, 25, 443, 32, kBlue), 0);
}

// The second text starts 8 rows under the first, so the glyph cells meet at rows 107 and 108.
// Picture files run down the columns, which can bring light magenta and light green next to each
// other in the file as well.
TEST(FilesE2E, ColoursSurviveSaveThenLoad) {
  // Light magenta and light green text, saved, wiped by New, loaded again.
  const std::string script = kNew + kTextTool + kLightMagentaSwatch + "mouse 200 100 1\n" + name("MMMM") +
                             "mouse 200 100 0\n" + kLightGreenSwatch + "mouse 200 108 1\n" + name("WWWW") +
                             "mouse 200 108 0\n" + "shot drawn.png\n" + kSave + name("pic") + kNew + kLoad +
                             name("pic");
  const ReplayResult r = test::run_replay(script);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Screen drawn = test::read_screen_png(r.workdir + "/drawn.png");
  const Bytes pixels = canvas_interior(drawn);
  // std::count returns a signed number; the cast lets it be added to and compared with sizes.
  const auto greens = static_cast<std::size_t>(std::count(pixels.begin(), pixels.end(), kLightGreen));
  EXPECT_GT(greens, 0u);
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), kLightMagenta), 0);
  // Each light green pixel adds one byte: 100 of them would make 197191 bytes. The exact size
  // catches an extra byte that is left out as well as one written for another colour.
  EXPECT_EQ(test::read_file(r.workdir + "/pic").size(), kPicturePixels + greens);
  EXPECT_TRUE(canvas_interior(r.screen) == pixels);
}

TEST(FilesE2E, LoadOfAMissingNameChangesNothing) {
  // The message waits for a key, so the shot is taken while it shows and q then closes it. The
  // Save that follows has no keys to answer a prompt, which makes NONAME the proof that the failed
  // Load kept the old name.
  const ReplayResult r = test::run_replay(kLoad + name("nothere") + "shot message.png\n" + keys("q") + kSave);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  expect_prompt_box(test::read_screen_png(r.workdir + "/message.png"), true);
  EXPECT_TRUE(r.screen.pixels == startup_screen().pixels);
  EXPECT_TRUE(exists(r.workdir + "/NONAME")) << "the name is still NONAME";
  EXPECT_FALSE(exists(r.workdir + "/nothere"));
}

TEST(FilesE2E, LoadTreatsBadNamesAndOtherFilesAsNotFound) {
  struct Case {
    const char* typed;
    const char* why;
  };
  const Case cases[] = {
      {"", "an empty name"},       {"a/b", "a path"},       {".", "the directory itself"},
      {"..", "its parent"},        {"dir", "a directory"},
  };
  for (const Case& c : cases) {
    const std::string dir = test::make_temp_dir();
    const Bytes picture(kPicturePixels, 3);
    mkdir((dir + "/a").c_str(), 0755);
    mkdir((dir + "/dir").c_str(), 0755);
    // A real picture lies at a/b. If the path were accepted, the canvas would fill with colour 3
    // and differ from the start-up screen.
    write_file(dir + "/a/b", picture_file_bytes(picture));
    const ReplayResult r = test::run_replay(kLoad + name(c.typed) + "shot message.png\n" + keys("q") + kSave, dir);
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    expect_prompt_box(test::read_screen_png(dir + "/message.png"), true);
    EXPECT_TRUE(r.screen.pixels == startup_screen().pixels) << c.why;
    EXPECT_TRUE(exists(dir + "/NONAME")) << c.why;
  }
}

TEST(FilesE2E, LoadOfAShortOrOddFile) {
  const std::string dir = test::make_temp_dir();
  // 200 is not one of the colours 0 to 15 and comes out white, while the bytes before and after it
  // keep their places. The pixels after the third have no byte and are white too.
  write_file(dir + "/odd", Bytes{1, 200, 13});
  // 2 * 197091 + 1000 = 395182 bytes, about twice what the canvas takes. Load must fill it and
  // ignore the surplus.
  write_file(dir + "/long", Bytes(2 * kPicturePixels + 1000, 6));
  const ReplayResult r = test::run_replay(kLoad + name("odd") + "shot odd.png\n" + kLoad + name("long"), dir);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  Bytes expected(kPicturePixels, kWhite);
  expected[0] = 1;
  expected[2] = 13;
  EXPECT_TRUE(canvas_interior(test::read_screen_png(dir + "/odd.png")) == expected);
  EXPECT_TRUE(canvas_interior(r.screen) == Bytes(kPicturePixels, 6));
}

TEST(FilesE2E, NewWhitensTheCanvasAndResetsTheChoices) {
  const std::string script = kRectTool + kSolidFill + kRedSwatch + "mouse 150 60 1\nmouse 600 380 1\n"
                             "mouse 600 380 0\n" + kNew + "shot new.png\n" + click(300, 300) + kRectTool +
                             "mouse 200 200 1\nmouse 260 260 1\nmouse 260 260 0\n";
  const ReplayResult r = test::run_replay(script);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Screen s = test::read_screen_png(r.workdir + "/new.png");
  EXPECT_TRUE(all(s, 70, 40, 620, 400, kWhite)) << "the frame too";
  EXPECT_TRUE(same_area(s, screen_after_new(), 0, 0, 639, 479));
  EXPECT_TRUE(all(s, 31, 421, 79, 449, kBlack)) << "the current-colour box shows black";
  EXPECT_TRUE(all(s, 588, 418, 609, 451, kRed)) << "the preview shows no fill, as at start-up";
  EXPECT_TRUE(same_area(s, startup_screen(), 0, 401, 639, 479)) << "nothing else of the palettes changes";
  EXPECT_GT(count_of_colour(s, 420, 25, 467, 32, kBlue), 0);
  EXPECT_TRUE(all(s, 392, 39, 550, 39, kLightGray));

  EXPECT_EQ(r.screen.at(300, 300), kBlack) << "the pencil in black";
  EXPECT_EQ(r.screen.at(200, 230), kBlack) << "an outline";
  EXPECT_EQ(r.screen.at(230, 230), kWhite) << "not filled";
}

// Unlike New, Clear keeps the frame, the name and the current colour. Of the choices made here
// only the fill is dropped, so the second rectangle is a red outline with a white centre.
TEST(FilesE2E, ClearWhitensTheInteriorAndSwitchesFillingOff) {
  const std::string script = kRectTool + kSolidFill + kRedSwatch + "mouse 150 60 1\nmouse 600 380 1\n"
                             "mouse 600 380 0\n" + kClear + "shot clear.png\n" + kRectTool +
                             "mouse 200 200 1\nmouse 260 260 1\nmouse 260 260 0\n";
  const ReplayResult r = test::run_replay(script);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Screen s = test::read_screen_png(r.workdir + "/clear.png");
  EXPECT_TRUE(canvas_interior(s) == Bytes(kPicturePixels, kWhite));
  EXPECT_TRUE(same_area(s, startup_screen(), 0, 0, 639, 40)) << "the name stays";
  EXPECT_TRUE(all(s, 70, 40, 620, 40, kBlack) && all(s, 70, 400, 620, 400, kBlack) &&
              all(s, 70, 40, 70, 400, kBlack) && all(s, 620, 40, 620, 400, kBlack))
      << "the frame stays";
  EXPECT_EQ(r.screen.at(200, 230), kRed);
  EXPECT_EQ(r.screen.at(230, 230), kWhite) << "not filled";
}

TEST(FilesE2E, SaveAsAlwaysAsksAndTheNewNameStays) {
  // The last Save gets no keys. It has to write to the name given last, without a prompt, for the
  // X to reach the file two.
  const std::string script = kSaveAs + name("one") + kSaveAs + name("two") + kTextTool +
                             "mouse 200 100 1\n" + name("X") + "mouse 200 100 0\n" + kSave;
  const ReplayResult r = test::run_replay(script);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_EQ(test::read_file(r.workdir + "/one"), Bytes(kPicturePixels, kWhite));
  EXPECT_EQ(test::read_file(r.workdir + "/two"), picture_file_bytes(canvas_interior(r.screen)));
  EXPECT_FALSE(exists(r.workdir + "/NONAME"));
  // Shows that the X was really drawn. Otherwise both files would be blank and the comparison
  // above would prove nothing.
  EXPECT_NE(test::read_file(r.workdir + "/one"), test::read_file(r.workdir + "/two"));
}

// A refused name leaves the picture's name as it was, and the next Save goes
// by that: after New it asks, after Save As it writes the earlier name.
TEST(FilesE2E, SaveRefusesPaths) {
  // After New the first Save asks, the name is refused, and the last Save asks again and takes
  // "ok". With Save As the picture is still called NONAME, so the last Save writes that without
  // asking and no file "ok" appears. The screens are held by reference, which works because both
  // are statics.
  const struct {
    std::string asks;
    const Screen& after;
    const char* next_save_writes;
    const char* not_written;
  } starts[] = {{kNew + kSave, screen_after_new(), "ok", "NONAME"}, {kSaveAs, startup_screen(), "NONAME", "ok"}};
  for (const auto& start : starts) {
    for (const char* bad : {"a/b", ".", "..", ""}) {
      // A fresh directory for each name, since a file left by one round would spoil the checks for
      // files that must not exist.
      const std::string dir = test::make_temp_dir();
      mkdir((dir + "/a").c_str(), 0755);
      const std::string script = start.asks + name(bad) + "shot message.png\n" + keys("q") + "shot after.png\n" +
                                 kSave + name("ok");
      const ReplayResult r = test::run_replay(script, dir);
      ASSERT_EQ(r.status, 0) << r.stderr_text;
      expect_prompt_box(test::read_screen_png(dir + "/message.png"), true);
      EXPECT_TRUE(test::read_screen_png(dir + "/after.png").pixels == start.after.pixels) << bad;
      // The directory a exists, so writing a/b would be possible; an empty a shows that the path
      // was refused and not merely impossible to open.
      EXPECT_TRUE(entries(dir + "/a").empty()) << bad;
      for (const char* scratch : {"tra", "tra.c", "exa.c"}) EXPECT_FALSE(exists(dir + "/" + scratch)) << bad;
      EXPECT_TRUE(is_regular_file(dir + "/" + start.next_save_writes)) << bad << ": the next Save writes it";
      EXPECT_FALSE(exists(dir + "/" + start.not_written)) << bad;
    }
  }
}

TEST(FilesE2E, TheNamesOfTheFormerScratchFilesAreOrdinaryPictureNames) {
  // Saved under each name, then loaded back over a cleared canvas.
  const std::string script = kRectTool + kSolidFill + kRedSwatch + "mouse 150 60 1\nmouse 600 380 1\n"
                             "mouse 600 380 0\n" + "shot drawn.png\n" + kSaveAs + name("tra") + kSaveAs +
                             name("tra.c") + kSaveAs + name("exa.c") + kClear + kLoad + name("tra.c");
  const ReplayResult r = test::run_replay(script);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Bytes drawn = canvas_interior(test::read_screen_png(r.workdir + "/drawn.png"));
  // Red must be present, or a blank picture could pass the comparisons below. Clear whitens the
  // canvas before the Load, so the red seen at the end can only come from the file.
  EXPECT_GT(std::count(drawn.begin(), drawn.end(), kRed), 0);
  for (const char* f : {"tra", "tra.c", "exa.c"}) EXPECT_EQ(test::read_file(r.workdir + "/" + f), picture_file_bytes(drawn)) << f;
  EXPECT_TRUE(canvas_interior(r.screen) == drawn) << "Load of tra.c";
  EXPECT_GT(count_of_colour(r.screen, 420, 25, 467, 32, kBlue), 0) << "the name field shows tra.c";
}

TEST(FilesE2E, ASaveThatCannotBeWrittenSaysSoAndKeepsTheName) {
  const std::string dir = test::make_temp_dir();
  // A directory already has the name, so no file can be written under it although the name itself
  // is allowed.
  mkdir((dir + "/pic").c_str(), 0755);
  const std::string script = kNew + kSave + name("pic") + "shot message.png\n" + keys("q") +
                             "shot after.png\n" + kSave + name("ok");
  const ReplayResult r = test::run_replay(script, dir);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Screen message = test::read_screen_png(dir + "/message.png");
  EXPECT_EQ(message.at(250, 220), kYellow);
  EXPECT_GT(count_of_colour(message, 275, 225, 430, 232, kBlack), 0);
  EXPECT_TRUE(test::read_screen_png(dir + "/after.png").pixels == screen_after_new().pixels);
  EXPECT_NE(r.stderr_text.find("pic"), std::string::npos) << r.stderr_text;
  // The second Save asks again and takes "ok". Had the failed Save kept "pic" as the name, it
  // would have tried the directory once more.
  EXPECT_TRUE(is_regular_file(dir + "/ok")) << "the name stayed noname";
}

TEST(FilesE2E, AFullDiskKeepsTheEarlierFile) {
  // The file size limit, with SIGXFSZ ignored and at its default, which
  // would end the program: either way the write fails and Save says so.
  for (const auto handler : {SIG_IGN, SIG_DFL}) {
    const std::string dir = test::make_temp_dir();
    // The program gets its own empty runtime directory, so anything left in it after the run must
    // come from the program.
    const std::string runtime = test::make_temp_dir();
    write_file(dir + "/NONAME", Bytes{1, 2, 3});
    // The limit is inherited by the program: the picture does not fit, the
    // work file, the script and the screenshots do.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // 100000 bytes is less than the 197091 of a blank picture. Only the soft limit is lowered,
    // since a process without privileges could not raise the hard one again.
    small.rlim_cur = 100000;
    // An ignored signal stays ignored in a program started from here, and a default one stays at
    // its default, so both cases reach paint16.
    auto old_handler = signal(SIGXFSZ, handler);
    const char* old_runtime = getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may overwrite or free the text that getenv points to.
    const std::string kept_runtime = old_runtime != nullptr ? old_runtime : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setrlimit(RLIMIT_FSIZE, &small);
    const ReplayResult r = test::run_replay(kSave + "shot message.png\n" + keys("q"), dir);
    // Limit, signal and environment belong to the whole test process. They are put back before the
    // first ASSERT, which could leave the function, and before later tests write files of their
    // own.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    if (old_runtime != nullptr) {
      setenv("XDG_RUNTIME_DIR", kept_runtime.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    const char* how = handler == SIG_IGN ? "ignored" : "default";
    ASSERT_EQ(r.status, 0) << how << ": " << r.stderr_text;
    // The three old bytes are still there, so the earlier file was not cut short before the new
    // one was complete.
    EXPECT_EQ(test::read_file(dir + "/NONAME"), (Bytes{1, 2, 3})) << how;
    const Screen message = test::read_screen_png(dir + "/message.png");
    EXPECT_EQ(message.at(250, 220), kYellow) << how;
    EXPECT_GT(count_of_colour(message, 278, 260, 325, 267, kBlack), 0) << how << ": the name in the field";
    EXPECT_TRUE(r.screen.pixels == startup_screen().pixels) << how;
    // The other four files belong to the run itself. The full list shows that no partly written
    // picture is left beside NONAME.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"NONAME", "final.png", "message.png", "script.txt",
                                                      "stderr.txt"}))
        << how;
    EXPECT_TRUE(entries(runtime).empty()) << how << ": the scratch directory was left";
  }
}

TEST(FilesE2E, SaveWritesThroughALinkAndLeavesLinksNamedLikeScratchFiles) {
  const std::string dir = test::make_temp_dir();
  const std::string outside = test::make_temp_dir();
  write_file(outside + "/work", Bytes{9});
  write_file(outside + "/picture", Bytes{9});
  // The link tra leads to a file holding a single 9. Writing through the link would change that
  // byte, and replacing the link would turn tra into a regular file; both are checked.
  ASSERT_EQ(symlink((outside + "/work").c_str(), (dir + "/tra").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/picture").c_str(), (dir + "/pic").c_str()), 0);
  const ReplayResult r = test::run_replay(kNew + kSave + name("pic"), dir);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_EQ(test::read_file(outside + "/work"), Bytes{9});
  EXPECT_FALSE(is_regular_file(dir + "/tra")) << "a link named tra is none of the program's business";
  EXPECT_FALSE(is_regular_file(dir + "/pic")) << "the link stays";
  // Save followed the link, so the new picture is in the target while pic itself is still a link.
  EXPECT_EQ(test::read_file(outside + "/picture"), Bytes(kPicturePixels, kWhite));
  EXPECT_EQ(entries(outside), (std::vector<std::string>{"picture", "work"}));
}

TEST(FilesE2E, APictureOpenedThroughALinkIsSavedBackToItsTarget) {
  // paint16 desk/house, where house -> ../real/house.
  const std::string top = test::make_temp_dir();
  ASSERT_EQ(mkdir((top + "/desk").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((top + "/real").c_str(), 0755), 0);
  write_file(top + "/real/house", Bytes(kPicturePixels, kLightGreen));
  // A relative link is resolved from the directory that holds it: from desk, ../real/house is
  // top/real/house. The program runs in top, where the same text would lead outside the tree.
  ASSERT_EQ(symlink("../real/house", (top + "/desk/house").c_str()), 0);
  const ReplayResult r = test::run_replay(kClear + kSave, top, {top + "/desk/house"});
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_FALSE(is_regular_file(top + "/desk/house")) << "the link stays";
  // The file began as light green and Clear made the canvas white, so white bytes here can only
  // come from Save.
  EXPECT_EQ(test::read_file(top + "/real/house"), Bytes(kPicturePixels, kWhite));
}

TEST(FilesE2E, LongNamesKeepTheirFirstSevenKeys) {
  const ReplayResult r = test::run_replay(kNew + kSave + keys("abcdefghij") + "shot typed.png\n" + name(""));
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Screen typed = test::read_screen_png(r.workdir + "/typed.png");
  // The seventh character covers x 278 + 48 = 326 to 333. From 334 to the field's right edge at
  // 400 everything must still be green.
  EXPECT_GT(count_of_colour(typed, 278 + 6 * 8, 260, 278 + 7 * 8 - 1, 267, kBlack), 0) << "the seventh key is echoed";
  EXPECT_TRUE(all(typed, 278 + 7 * 8, 250, 400, 280, kGreen)) << "the later keys are not";
  EXPECT_TRUE(is_regular_file(r.workdir + "/abcdefg"));
}

// PNG files -----------------------------------------------------------------

// The picture's pixels in rows, as a PNG holds them.
Bytes rows_of(const Bytes& column_major) {
  // Picture files go column by column and PNG rows run across, so the pixel (x, y) moves from x *
  // 359 + y to y * 549 + x. For example, (1, 0) moves from 359 to 1 and (0, 1) from 1 to 549.
  Bytes rows(kPicturePixels);
  for (int x = 0; x < kPictureWidth; ++x)
    for (int y = 0; y < kPictureHeight; ++y)
      rows[static_cast<std::size_t>(y) * kPictureWidth + x] = column_major[static_cast<std::size_t>(x) * kPictureHeight + y];
  return rows;
}

// Writes true colour without a palette, so an import has to find the colours itself. libpng reads
// the vector as packed bytes, which needs Rgb to be exactly red, green and blue with no padding. A
// row stride of 0 means that the rows follow each other without gaps.
void write_rgb_png(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0);
}

TEST(FilesE2E, ExportWritesThePictureAsAPaletteImage) {
  const std::string dir = test::make_temp_dir();
  const Bytes picture = test_picture();
  write_file(dir + "/pic", picture_file_bytes(picture));
  std::string err;
  ASSERT_EQ(test::run_paint16({"--export", "pic", "out.png"}, dir, &err), 0) << err;
  const Result<RgbImage> read = read_png(dir + "/out.png");
  ASSERT_TRUE(read) << read.message();
  const RgbImage& image = *read;
  ASSERT_EQ(image.width, kPictureWidth);
  ASSERT_EQ(image.height, kPictureHeight);
  const Bytes rows = rows_of(picture);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Rgb want = kPalette[rows[i]];
    // ASSERT stops at the first wrong pixel and prints its index, where EXPECT could report up to
    // 197091 failures.
    ASSERT_TRUE(image.pixels[i].r == want.r && image.pixels[i].g == want.g && image.pixels[i].b == want.b) << i;
  }
}

TEST(FilesE2E, ImportTakesTheNearestPaletteColour) {
  const std::string dir = test::make_temp_dir();
  const Bytes picture = test_picture();
  const Bytes rows = rows_of(picture);
  std::vector<Rgb> pixels(kPicturePixels);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A little off each palette colour, towards the middle grey.
    const Rgb c = kPalette[rows[i]];
    // Moves by 9 without leaving the byte's range: 0 becomes 9 and 255 becomes 246. The result is
    // no exact palette colour, so the import has to search for the nearest.
    const auto nudge = [](std::uint8_t v) { return static_cast<std::uint8_t>(v > 128 ? v - 9 : v + 9); };
    pixels[i] = Rgb{nudge(c.r), nudge(c.g), nudge(c.b)};
  }
  write_rgb_png(dir + "/in.png", kPictureWidth, kPictureHeight, pixels);
  // The target already exists with a single byte, so the import must replace it as a whole.
  write_file(dir + "/pic", Bytes{1});
  std::string err;
  ASSERT_EQ(test::run_paint16({"--import", "in.png", "pic"}, dir, &err), 0) << err;
  EXPECT_EQ(test::read_file(dir + "/pic"), picture_file_bytes(picture));
  // And back out again, unchanged.
  ASSERT_EQ(test::run_paint16({"--export", "pic", "out.png"}, dir, &err), 0) << err;
  ASSERT_EQ(test::run_paint16({"--import", "out.png", "again"}, dir, &err), 0) << err;
  EXPECT_EQ(test::read_file(dir + "/again"), picture_file_bytes(picture));
}

// The PNG at `path` with its image data's Adler-32 check made wrong: the
// last byte of the last IDAT chunk flipped, and that chunk's CRC made right.
void spoil_adler32(const std::string& path) {
  Bytes png = test::read_file(path);
  const std::string text(png.begin(), png.end());
  // Finds the last chunk of image data. In a PNG a chunk is a 4-byte length, a 4-byte type, the
  // data and a 4-byte CRC, so the length stands just before the type found here.
  const std::size_t type = text.rfind("IDAT");
  ASSERT_NE(type, std::string::npos);
  const std::size_t length = (std::size_t{png[type - 4]} << 24) | (std::size_t{png[type - 3]} << 16) |
                             (std::size_t{png[type - 2]} << 8) | png[type - 1];
  // One past the chunk's data and the first byte of its CRC. With the type at 100 and a length of
  // 20, the data is 104 to 123 and the CRC 124 to 127.
  const std::size_t end = type + 4 + length;
  // The compressed stream ends with its Adler-32, so this is the check's last byte. XOR with 0xFF
  // changes it whatever its value.
  png[end - 1] ^= 0xFF;
  std::uint32_t crc = 0xFFFFFFFFu;
  // A chunk's CRC covers its type and data but not its length. It has to be right again, or the
  // reader could stop at the chunk and never come to the Adler-32.
  for (std::size_t i = type; i < end; ++i) {
    crc ^= png[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  // PNG stores numbers with the most significant byte first, so k = 0 writes the top 8 bits.
  for (int k = 0; k < 4; ++k) png[end + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
  write_file(path, png);
}

TEST(FilesE2E, ImportNamesAWrongAdlerCheck) {
  const std::string dir = test::make_temp_dir();
  // Size and format are what an import takes, which leaves the spoiled check as the only thing
  // wrong.
  write_rgb_png(dir + "/in.png", kPictureWidth, kPictureHeight, std::vector<Rgb>(kPicturePixels, Rgb{0, 0, 0}));
  spoil_adler32(dir + "/in.png");
  write_file(dir + "/keep", Bytes{4, 4});
  std::string err;
  EXPECT_EQ(test::run_paint16({"--import", "in.png", "keep"}, dir, &err), 2);
  EXPECT_NE(err.find("in.png: damaged PNG file (its image data fails the Adler-32 check)"), std::string::npos) << err;
  EXPECT_EQ(test::read_file(dir + "/keep"), (Bytes{4, 4}));
}

TEST(FilesE2E, BadInputForExportAndImport) {
  const std::string dir = test::make_temp_dir();
  // Export wants a whole picture: one byte too few or too many is refused, although Load accepts
  // short and long files.
  write_file(dir + "/short", Bytes(kPicturePixels - 1, 1));
  write_file(dir + "/long", Bytes(kPicturePixels + 1, 1));
  Bytes odd(kPicturePixels, 1);
  // 16 is one past the last colour, and Load's way of showing such bytes as white does not apply
  // to export.
  odd[7] = 16;
  write_file(dir + "/odd", odd);
  write_file(dir + "/text.png", Bytes{'h', 'e', 'l', 'l', 'o'});
  // 4097 * 4096 = 16781312 pixels, one column more than 4096 by 4096, in an otherwise valid PNG.
  write_rgb_png(dir + "/huge.png", 4097, 4096, std::vector<Rgb>(4097 * 4096, Rgb{0, 0, 0}));
  mkdir((dir + "/dir").c_str(), 0755);
  write_file(dir + "/keep", Bytes{4, 4});
  const std::vector<std::vector<std::string>> cases = {
      {"--export", "missing", "out.png"}, {"--export", "short", "out.png"}, {"--export", "long", "out.png"},
      {"--export", "odd", "out.png"},     {"--export", "dir", "out.png"},   {"--import", "missing.png", "keep"},
      {"--import", "text.png", "keep"},   {"--import", "huge.png", "keep"},
  };
  // The second argument is the bad input in every case, so it serves as the expected text and as
  // the label. The cases share one directory, so out.png must never appear and keep must hold its
  // two bytes throughout.
  for (const auto& args : cases) {
    std::string err;
    EXPECT_EQ(test::run_paint16(args, dir, &err), 2) << args[1];
    EXPECT_NE(err.find(args[1]), std::string::npos) << "the message names the bad file: " << err;
    EXPECT_FALSE(exists(dir + "/out.png")) << args[1];
    EXPECT_EQ(test::read_file(dir + "/keep"), (Bytes{4, 4})) << args[1];
  }
  std::string err;
  EXPECT_EQ(test::run_paint16({"--export", "keep"}, dir, &err), 2);
  EXPECT_NE(err.find("--export needs an argument"), std::string::npos) << err;
}

}  // namespace
}  // namespace paint16
