// Undo and redo through the real program: every tool and command as one
// step, long sessions, and the picture's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/layout.h"
#include "support/replay_run.h"

namespace paint16 {
namespace {

using test::ReplayResult;
using test::run_replay;
using test::Screen;

// One read with the button down on a tool cell, a swatch or the menu bar,
// then one with it up.
std::string click(int x, int y) { return test::press_release(x, y); }
// A drag on the canvas from (x1, y1) to (x2, y2), released there.
std::string drag(int x1, int y1, int x2, int y2) {
  return test::mouse_line(x1, y1, 1) + test::mouse_line((x1 + x2) / 2, (y1 + y2) / 2, 1) +
         test::mouse_line(x2, y2, 1) + test::mouse_line(x2, y2, 0);
}

const std::string kLineTool = click(55, 55);
const std::string kCircleTool = click(25, 85);
const std::string kEllipseTool = click(55, 85);
const std::string kRectTool = click(25, 115);
const std::string kFillTool = click(55, 115);
const std::string kCardioidTool = click(25, 145);
const std::string kSpiralTool = click(55, 145);
const std::string kClipInTool = click(25, 175);
const std::string kClipOutTool = click(55, 175);
const std::string kTextTool = click(25, 205);
const std::string kEraserTool = click(55, 205);
const std::string kTran = click(40, 270);
const std::string kRot = click(40, 310);
const std::string kScal = click(40, 350);
const std::string kLineClip = click(40, 385);
const std::string kNew = click(100, 30);
const std::string kLoad = click(160, 30);
const std::string kSave = click(220, 30);
const std::string kSaveAs = click(290, 30);
const std::string kClear = click(360, 30);
const std::string kRed = click(235, 420);
const std::string kLightGreen = click(275, 450);
const std::string kBlack = click(125, 420);
const std::string kSolid = click(415, 420);
const std::string kHatch = click(420, 450);

// Something to work on, whatever tool was current: a cyan and a light green
// stroke and a black rectangle, and the pencil chosen again.
const std::string kPencilTool = click(25, 55);
const std::string kDrawing = kPencilTool + click(205, 420) + drag(150, 120, 330, 260) + kLightGreen +
                             drag(160, 300, 500, 150) + kRectTool + kBlack + drag(250, 180, 420, 330) +
                             kPencilTool;

// A picture file of the canvas interior: the left half green, the right yellow.
void write_picture(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (int x = 71; x <= 619; ++x) {
    for (int y = 41; y <= 399; ++y) out.put(static_cast<char>(x < 345 ? 2 : 14));
  }
}

// The screen without the indicators of the current choice (the colour box
// and the pattern preview), which undo leaves alone.
Screen without_indicators(Screen s) {
  for (const Rect& r : {kColourBox, kPatternPreview}) {
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) s.pixels.at(y * 640 + x) = 0;
    }
  }
  return s;
}

// "" when the two screens are equal, else how many pixels differ and where
// the first one is.
std::string differences(const Screen& a, const Screen& b) {
  if (a.pixels.size() != b.pixels.size()) return "one screen is missing";
  int n = 0;
  std::string first;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] == b.pixels[i]) continue;
    if (n++ == 0) {
      first = " first at (" + std::to_string(i % 640) + "," + std::to_string(i / 640) + "): " +
              std::to_string(a.pixels[i]) + " for " + std::to_string(b.pixels[i]);
    }
  }
  return n == 0 ? "" : std::to_string(n) + " pixels differ," + first;
}

// What a session comes to: its exit status, its last screen, and the files
// in its directory (but the script and screenshots) after a Save at the end.
struct Outcome {
  int status = -1;
  Screen screen;
  std::map<std::string, std::vector<std::uint8_t>> files;
};

// Runs `script` in a directory holding the picture "pic", then Save. A
// Save that asks for a name gets none, and writes nothing.
Outcome outcome_of(const std::string& script) {
  const std::string dir = test::make_temp_dir();
  write_picture(dir + "/pic");
  const ReplayResult r = run_replay(script + "shot end.png\n" + kSave, dir);
  Outcome out{r.status, without_indicators(test::read_screen_png(dir + "/end.png")), {}};
  for (const std::string& name : test::entries(dir)) {
    if (name != "script.txt" && name.find(".png") == std::string::npos) out.files[name] = test::read_file(dir + "/" + name);
  }
  return out;
}

// "" when the two outcomes are the same, else what differs.
std::string differences(const Outcome& a, const Outcome& b) {
  std::string out;
  if (a.status != b.status) out += "exit status " + std::to_string(a.status) + " for " + std::to_string(b.status) + "; ";
  const std::string screens = differences(a.screen, b.screen);
  if (!screens.empty()) out += "screens: " + screens + "; ";
  for (const auto& [name, bytes] : a.files) {
    if (!b.files.contains(name)) out += "only the first has " + name + "; ";
    else if (b.files.at(name) != bytes) out += name + " differs; ";
  }
  for (const auto& [name, bytes] : b.files) {
    if (!a.files.contains(name)) out += "only the second has " + name + "; ";
  }
  return out;
}

struct StepCase {
  const char* what;
  std::string setup;  // the screen to start from and the tool to use
  std::string step;   // exactly one step
  // What the user does next that is no step and that undoing a step leaves
  // as it is: Save As, after a step that did not change the name.
  std::string later = "";
};

std::string save_as(const std::string& name) { return kSaveAs + "type " + name + "\nkey 13\n"; }

std::vector<StepCase> step_cases() {
  return {
      {"pencil stroke", kDrawing, drag(200, 100, 280, 140)},
      {"line", kDrawing + kLineTool, drag(100, 60, 600, 390)},
      {"rectangle", kDrawing + kRectTool, drag(90, 60, 300, 200)},
      {"filled rectangle", kDrawing + kHatch + kRectTool, drag(300, 200, 600, 380)},
      {"circle", kDrawing + kCircleTool, drag(340, 220, 440, 220)},
      {"filled ellipse", kDrawing + kRed + kSolid + kEllipseTool, drag(340, 220, 460, 300)},
      {"cardioid", kDrawing + kCardioidTool, drag(340, 200, 400, 200)},
      {"spiral", kDrawing + kSpiralTool, drag(340, 220, 440, 220)},
      {"flood fill", kDrawing + kFillTool + kRed, click(300, 250)},
      {"flood fill of the white around", kDrawing + kFillTool + kLightGreen, click(90, 380)},
      // A black line joined to the frame: the fill runs on through the
      // frame into the outlines of the tool palette.
      {"flood fill leaking from the frame onto the tool palette",
       kDrawing + kLineTool + drag(150, 150, 40, 150) + kFillTool + kRed, click(120, 150)},
      // A disc wholly left of x = 101 is filled, over the Scal and Clip buttons.
      {"disc at the left edge", kDrawing + kSolid + kCircleTool, drag(75, 370, 95, 370)},
      {"eraser", kDrawing + kEraserTool, drag(140, 110, 400, 320)},
      // Its release ended the first stroke's step.
      {"second eraser stroke", kDrawing + kEraserTool + drag(140, 110, 400, 320), drag(150, 300, 450, 120)},
      {"clip inside", kDrawing + kClipInTool, drag(200, 150, 380, 300)},
      {"clip outside", kDrawing + kClipOutTool, drag(200, 150, 380, 300)},
      {"text line", kDrawing + kTextTool + kRed, test::mouse_line(200, 200, 1) + test::mouse_line(200, 200, 0) +
                                                     "type Undo me\nkey 13\n"},
      {"translate", kDrawing + kTran, drag(200, 150, 380, 300) + click(150, 100)},
      {"rotate", kDrawing + kRot, drag(200, 150, 380, 300)},
      {"scale", kDrawing + kScal, drag(250, 200, 350, 280) + "type 2\nkey 13\ntype 2\nkey 13\n"},
      {"window line clipping session", kDrawing + kRed + kLineClip,
       drag(200, 150, 400, 300) + click(120, 100) + click(500, 350) + click(110, 380) + click(130, 390) +
           "mouse 300 300 2\nmouse 300 300 0\n"},
      {"Clear", kDrawing, kClear},
      {"Clear held: the repeats change nothing", kDrawing, "mouse 360 30 1 6\nmouse 360 30 0\n"},
      {"New", kDrawing, kNew},
      // Save As drew its name in the field since the last step.
      {"New after Save As", kDrawing + save_as("copy"), kNew},
      {"Load", "", kLoad + "type pic\nkey 13\n"},
      // The stroke left the name alone: its undo leaves the one Save As gave.
      {"pencil stroke, then Save As", kDrawing, drag(200, 100, 280, 140), save_as("copy")},
  };
}

// Each step undone gives the session as it would have been without the
// step; redone, as it was before the undo. Screens, names and files.
TEST(UndoE2E, EachStepUndoesToTheSessionWithoutItAndRedoesToTheSessionBeforeTheUndo) {
  for (const StepCase& c : step_cases()) {
    SCOPED_TRACE(c.what);
    const std::string done = c.setup + c.step + c.later;
    const Outcome without = outcome_of(c.setup + c.later);
    const Outcome with = outcome_of(done);
    ASSERT_EQ(with.status, 0);
    ASSERT_NE(differences(with.screen, without.screen), "") << "the step changed nothing";
    EXPECT_EQ(differences(outcome_of(done + "undo\n"), without), "");
    EXPECT_EQ(differences(outcome_of(done + "undo\nredo\n"), with), "");
  }
}

TEST(UndoE2E, ALongSessionUndoesToItsStartAndRedoesToItsEnd) {
  std::string session;
  for (const StepCase& c : step_cases()) session += c.setup + c.step + c.later;
  std::string undo_all;
  std::string redo_all;
  for (int i = 0; i < 150; ++i) {
    undo_all += "undo\n";
    redo_all += "redo\n";
  }
  const std::string dir = test::make_temp_dir();
  write_picture(dir + "/pic");
  const ReplayResult r =
      run_replay("shot start.png\n" + session + "shot end.png\n" + undo_all + "shot undone.png\n" + redo_all, dir);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Screen start = test::read_screen_png(dir + "/start.png");
  const Screen end = test::read_screen_png(dir + "/end.png");
  ASSERT_NE(differences(without_indicators(start), without_indicators(end)), "");
  EXPECT_EQ(differences(without_indicators(test::read_screen_png(dir + "/undone.png")), without_indicators(start)), "");
  EXPECT_EQ(differences(without_indicators(r.screen), without_indicators(end)), "");
}

std::string load(const std::string& name) { return kLoad + "type " + name + "\nkey 13\n"; }

struct NameCase {
  const char* what;
  std::string script;
  std::string reference;  // a session with the same screen and name, without the undo
};

// Where undo and redo meet Save As: the name field shows the name whole, and
// Save writes the name the field shows.
TEST(UndoE2E, UndoAndRedoGiveTheNameAndFieldOfTheSessionTheyReturnTo) {
  const std::string stroke = drag(150, 120, 330, 260);
  const std::vector<NameCase> cases = {
      {"Load, Save As, a stroke, two undos and two redos: Save writes the Save As name",
       load("pic") + save_as("copy") + stroke + "undo\nundo\nredo\nredo\n", load("pic") + save_as("copy") + stroke},
      {"New, a name given by Save, undo and redo: Save writes that name without asking",
       kDrawing + kNew + kSave + "type given\nkey 13\nundo\nredo\n", kDrawing + kNew + kSave + "type given\nkey 13\n"},
      {"New, a stroke, a Save that asks for the name, undo: the stroke goes, the name stays",
       kDrawing + kNew + stroke + kSave + "type given\nkey 13\nundo\n", kDrawing + kNew + kSave + "type given\nkey 13\n"},
      {"Load, then Save As a longer name, undone: the name before the Load, whole, descenders gone",
       save_as("pqy") + save_as("ab") + load("pqy") + save_as("qrstuvw") + "undo\n" + stroke,
       save_as("pqy") + save_as("ab") + stroke},
      {"Load, then Save As, undone: NONAME, the field's bottom row as the menu bar draws it",
       stroke + load("pic") + save_as("x") + "undo\n", stroke},
      {"Load undone, Save As, redo: the name at the undo", load("pic") + "undo\n" + save_as("z") + "redo\n",
       load("pic")},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome got = outcome_of(c.script);
    const Outcome expected = outcome_of(c.reference);
    EXPECT_EQ(got.status, expected.status);
    EXPECT_EQ(differences(got.screen, expected.screen), "");
    // Save As wrote files of its own besides.
    for (const auto& [name, bytes] : expected.files) {
      EXPECT_TRUE(got.files.contains(name) && got.files.at(name) == bytes) << name << " is not as expected";
    }
  }
}

// After Load of "pic" and a stroke, New is undone: Save then writes "pic"
// without asking. Redone, the picture is "noname" again and Save asks.
TEST(UndoE2E, UndoOfNewPutsBackTheNameThatSaveUses) {
  const std::string dir = test::make_temp_dir();
  write_picture(dir + "/pic");
  const std::vector<std::uint8_t> loaded = test::read_file(dir + "/pic");
  const ReplayResult r = run_replay(kLoad + "type pic\nkey 13\n" + drag(100, 100, 200, 200) + "shot named.png\n" +
                                        kNew + "undo\nshot undone.png\n" + kSave + "redo\nshot redone.png\n" +
                                        kSave + "type other\nkey 13\n",
                                    dir);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_EQ(differences(test::read_screen_png(dir + "/undone.png"), test::read_screen_png(dir + "/named.png")), "");
  const std::vector<std::uint8_t> saved = test::read_file(dir + "/pic");
  EXPECT_EQ(saved.size(), loaded.size());
  EXPECT_NE(saved, loaded) << "Save after the undo wrote the stroke to pic";
  EXPECT_FALSE(test::read_file(dir + "/other").empty()) << "Save after the redo asked for a name";
}

// Undoing Load puts back the start-up name: Save then writes NONAME and
// leaves the loaded file alone.
TEST(UndoE2E, UndoOfLoadPutsBackTheNameBeforeIt) {
  const std::string dir = test::make_temp_dir();
  write_picture(dir + "/pic");
  const std::vector<std::uint8_t> loaded = test::read_file(dir + "/pic");
  const ReplayResult r = run_replay(
      drag(100, 100, 200, 200) + "shot drawn.png\n" + kLoad + "type pic\nkey 13\nundo\nshot undone.png\n" + kSave, dir);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  EXPECT_EQ(differences(test::read_screen_png(dir + "/undone.png"), test::read_screen_png(dir + "/drawn.png")), "");
  EXPECT_EQ(test::read_file(dir + "/pic"), loaded);
  EXPECT_EQ(test::read_file(dir + "/NONAME").size(), 197091u);
}

// Inside a pencil stroke and inside an eraser stroke (whose runs the main
// loop repeats while the button is held) undo lines are dropped. Save is no
// step, so the undos after it take back the eraser stroke, then the pencil's.
TEST(UndoE2E, UndoLinesInsideAStrokeAreDroppedAndSaveIsNoStep) {
  const ReplayResult r = run_replay(
      "shot start.png\n" + test::mouse_line(200, 100, 1) + "undo\n" + test::mouse_line(300, 200, 1) + "redo\nundo\n" +
      test::mouse_line(300, 200, 0) + "shot stroke.png\n" + kSave + kEraserTool + test::mouse_line(240, 140, 1) +
      "undo\n" + test::mouse_line(260, 160, 1) + "undo\n" + test::mouse_line(280, 180, 1) +
      test::mouse_line(280, 180, 0) + "shot erased.png\nundo\nshot undone.png\nundo\n");
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Screen start = test::read_screen_png(r.workdir + "/start.png");
  const Screen stroke = test::read_screen_png(r.workdir + "/stroke.png");
  ASSERT_NE(differences(stroke, start), "");
  ASSERT_NE(differences(test::read_screen_png(r.workdir + "/erased.png"), stroke), "");
  EXPECT_EQ(differences(without_indicators(test::read_screen_png(r.workdir + "/undone.png")), without_indicators(stroke)), "");
  EXPECT_EQ(differences(without_indicators(r.screen), without_indicators(start)), "");
}

}  // namespace
}  // namespace paint16
