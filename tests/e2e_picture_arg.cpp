// paint16 PICTURE: a picture named on the command line is opened at start-up
// as Load would open it, and paint16 works in its directory from then on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/replay_run.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::canvas_interior;
using test::exists;
using test::picture_file_bytes;
using test::ReplayResult;
using test::Screen;
using test::write_file;

constexpr std::size_t kPicturePixels = 197091;

// One read with the button down; a click also releases it.
std::string press(int x, int y) { return test::mouse_line(x, y, 1); }
const std::string kLoad = press(160, 30);
const std::string kSave = press(220, 30);

// Every colour, light green (stored as 13, 10) among them.
Bytes test_picture() { return test::random_colours(kPicturePixels, 4242); }

// A work directory with pics/artwork, a picture whose name has the full 7 characters.
std::string directory_with_picture(const Bytes& picture) {
  const std::string dir = test::make_temp_dir();
  mkdir((dir + "/pics").c_str(), 0755);
  write_file(dir + "/pics/artwork", picture_file_bytes(picture));
  return dir;
}

TEST(PictureArgE2E, OpensThePictureAsLoadWouldAndKeepsShotsWherePaint16Started) {
  const Bytes picture = test_picture();
  const std::string dir = directory_with_picture(picture);
  const ReplayResult opened = test::run_replay("shot start.png\nmouse 0 0 0\n", dir, {"pics/artwork"});
  ASSERT_EQ(opened.status, 0) << opened.stderr_text;
  ASSERT_FALSE(opened.screen.empty());
  EXPECT_TRUE(canvas_interior(opened.screen) == picture);
  // The whole screen, name field included, is what a Load of the same name gives.
  const ReplayResult loaded = test::run_replay(kLoad + test::key_codes("artwork\r"), dir + "/pics");
  ASSERT_EQ(loaded.status, 0) << loaded.stderr_text;
  EXPECT_TRUE(opened.screen.pixels == loaded.screen.pixels);
  // A relative shot path names a file where paint16 was started, not in the picture's directory.
  EXPECT_TRUE(exists(dir + "/start.png"));
  EXPECT_FALSE(exists(dir + "/pics/start.png"));
  // "-" is still standard output, not a file of that name in either directory.
  const ReplayResult to_stdout = test::run_replay("shot -\nmouse 0 0 0\n", dir, {"pics/artwork"});
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.stderr_text;
  EXPECT_FALSE(exists(dir + "/-"));
  EXPECT_FALSE(exists(dir + "/pics/-"));
}

TEST(PictureArgE2E, SaveWritesThePictureBackInItsDirectory) {
  const Bytes picture = test_picture();
  for (const bool absolute : {false, true}) {
    const std::string dir = directory_with_picture(picture);
    const std::string path = absolute ? dir + "/pics/artwork" : "pics/artwork";
    // A pencil stroke across the picture, then Save: no name is asked for.
    const std::string script = test::mouse_line(200, 200, 1) + test::mouse_line(300, 250, 1) +
                               test::mouse_line(300, 250, 0) + kSave + test::mouse_line(0, 0, 0);
    const ReplayResult r = test::run_replay(script, dir, {path});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    const Bytes shown = canvas_interior(r.screen);
    EXPECT_FALSE(shown == picture) << "the stroke changed the picture";
    EXPECT_EQ(test::read_file(dir + "/pics/artwork"), picture_file_bytes(shown)) << path;
    EXPECT_FALSE(exists(dir + "/artwork")) << path;
    EXPECT_FALSE(exists(dir + "/NONAME")) << path;
    EXPECT_FALSE(exists(dir + "/pics/NONAME")) << path;
  }
}

TEST(PictureArgE2E, ANameSaveRefusesOrAFileThatIsNoPictureFailsBeforeAnythingRuns) {
  const std::string dir = directory_with_picture(test_picture());
  write_file(dir + "/pics/artwork1", picture_file_bytes(test_picture()));  // a whole picture, but 8 characters
  write_file(dir + "/pics/short", Bytes(kPicturePixels - 1, 1));
  write_file(dir + "/pics/long", Bytes(kPicturePixels + 1, 1));
  // The longest picture, every pixel light green in two bytes, and one byte more.
  Bytes longest = picture_file_bytes(Bytes(kPicturePixels, 10));
  longest.push_back(1);
  write_file(dir + "/pics/longest", longest);
  Bytes odd(kPicturePixels, 1);
  odd[99] = 16;
  write_file(dir + "/pics/odd", odd);
  for (const std::string path : {"pics/artwork1", "pics/.", "pics/..", "pics/", "", "pics/missing", "pics",
                                 "pics/short", "pics/long", "pics/longest", "pics/odd"}) {
    const ReplayResult r = test::run_replay("mouse 0 0 0\n", dir, {path});
    EXPECT_EQ(r.status, 2) << path;
    EXPECT_TRUE(r.screen.empty()) << path << ": nothing ran";
    EXPECT_NE(r.stderr_text.find(path.empty() ? "\"\"" : path), std::string::npos) << r.stderr_text;
    // Without --replay the same check comes before any window opens.
    std::string err;
    EXPECT_EQ(test::run_paint16({path}, dir, &err), 2) << path;
    EXPECT_EQ(err, r.stderr_text) << path;
  }
  EXPECT_FALSE(exists(dir + "/NONAME"));
  EXPECT_FALSE(exists(dir + "/pics/NONAME"));
}

TEST(PictureArgE2E, OnePictureAndNotWithExportOrImport) {
  const std::string dir = directory_with_picture(test_picture());
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"pics/artwork", "pics/artwork"},
           {"--export", "pics/artwork", "out.png", "pics/artwork"},
           {"--import", "in.png", "pic", "pics/artwork"}}) {
    std::string err;
    EXPECT_EQ(test::run_paint16(args, dir, &err), 2) << args[0];
    EXPECT_NE(err.find("Try \"paint16 --help\""), std::string::npos) << err;
  }
  EXPECT_FALSE(exists(dir + "/out.png"));
}

}  // namespace
}  // namespace paint16
