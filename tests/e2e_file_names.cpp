// Names beyond ASCII: the program keeps them in Latin-1 as typed, the file
// system sees them in UTF-8, a UTF-8 file name on the command line is the
// same name again, and a picture 0.2.0 saved under the Latin-1 bytes opens.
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
using test::picture_file_bytes;
using test::ReplayResult;
using test::write_file;

constexpr std::size_t kPicturePixels = 197091;

// One read with the button down; a click also releases it.
std::string press(int x, int y) { return test::mouse_line(x, y, 1); }
const std::string kNew = press(100, 30);
const std::string kLoad = press(160, 30);
const std::string kSave = press(220, 30);
const std::string kSaveAs = press(290, 30);
// A typed name (Latin-1 codes) ended with Enter.
std::string name(const std::string& latin1) { return test::key_codes(latin1 + "\r"); }
// A pencil stroke across the canvas.
const std::string kStroke =
    test::mouse_line(200, 200, 1) + test::mouse_line(300, 250, 1) + test::mouse_line(300, 250, 0);

const std::string kBaerLatin1 = "b\xe4r";      // bär as typed, and as 0.2.0 named its file
const std::string kBaerUtf8 = "b\xc3\xa4r";    // bär as the file system shows it

TEST(FileNamesE2E, SaveAsWritesTheUtf8NameAndLoadReadsIt) {
  const std::string script = kStroke + kSaveAs + name(kBaerLatin1) + "shot saved.png\n" + kNew + kLoad +
                             name(kBaerLatin1);
  const ReplayResult r = test::run_replay(script);
  ASSERT_EQ(r.status, 0) << r.stderr_text;
  const Bytes drawn = canvas_interior(test::read_screen_png(r.workdir + "/saved.png"));
  EXPECT_FALSE(test::exists(r.workdir + "/" + kBaerLatin1));
  EXPECT_EQ(test::read_file(r.workdir + "/" + kBaerUtf8), picture_file_bytes(drawn));
  EXPECT_TRUE(canvas_interior(r.screen) == drawn);
}

TEST(FileNamesE2E, LoadFallsBackToThePictureAnEarlierVersionSaved) {
  const Bytes earlier = test::random_colours(kPicturePixels, 18);
  const Bytes utf8 = test::random_colours(kPicturePixels, 81);
  const std::string dir = test::make_temp_dir();
  write_file(dir + "/" + kBaerLatin1, picture_file_bytes(earlier));
  const ReplayResult loaded = test::run_replay(kLoad + name(kBaerLatin1) + kSave, dir);
  ASSERT_EQ(loaded.status, 0) << loaded.stderr_text;
  EXPECT_TRUE(canvas_interior(loaded.screen) == earlier);
  // Save writes the name as it is written from now on; the earlier file stays as it was.
  EXPECT_EQ(test::read_file(dir + "/" + kBaerUtf8), picture_file_bytes(earlier));
  EXPECT_EQ(test::read_file(dir + "/" + kBaerLatin1), picture_file_bytes(earlier));
  // Where both are there, the UTF-8 one is the picture.
  write_file(dir + "/" + kBaerUtf8, picture_file_bytes(utf8));
  const ReplayResult both = test::run_replay(kLoad + name(kBaerLatin1), dir);
  ASSERT_EQ(both.status, 0) << both.stderr_text;
  EXPECT_TRUE(canvas_interior(both.screen) == utf8);
}

TEST(FileNamesE2E, AUtf8NameOnTheCommandLineIsTheNameTypedInLoad) {
  const Bytes picture = test::random_colours(kPicturePixels, 7);
  // häuschn: 7 characters in 8 bytes.
  const std::string latin1 = "h\xe4uschn";
  const std::string utf8 = "h\xc3\xa4uschn";
  const std::string dir = test::make_temp_dir();
  mkdir((dir + "/pics").c_str(), 0755);
  write_file(dir + "/pics/" + utf8, picture_file_bytes(picture));
  const ReplayResult opened = test::run_replay("mouse 0 0 0\n", dir, {"pics/" + utf8});
  ASSERT_EQ(opened.status, 0) << opened.stderr_text;
  // The name field, too, is what Load of the typed name shows.
  const ReplayResult loaded = test::run_replay(kLoad + name(latin1), dir + "/pics");
  ASSERT_EQ(loaded.status, 0) << loaded.stderr_text;
  EXPECT_TRUE(canvas_interior(opened.screen) == picture);
  EXPECT_TRUE(opened.screen.pixels == loaded.screen.pixels);

  // Save writes back to the same file.
  const ReplayResult saved = test::run_replay(kStroke + kSave, dir, {"pics/" + utf8});
  ASSERT_EQ(saved.status, 0) << saved.stderr_text;
  EXPECT_FALSE(test::exists(dir + "/pics/" + latin1));
  EXPECT_FALSE(test::exists(dir + "/pics/NONAME"));
  EXPECT_EQ(test::read_file(dir + "/pics/" + utf8), picture_file_bytes(canvas_interior(saved.screen)));

  // Eight characters, or one beyond Latin-1, are no name Save takes.
  for (const std::string refused : {"h\xc3\xa4uschen", "\xe6\x97\xa5"}) {
    write_file(dir + "/pics/" + refused, picture_file_bytes(picture));
    std::string err;
    EXPECT_EQ(test::run_paint16({"--replay", "/dev/null", "pics/" + refused}, dir, &err), 2) << refused;
    EXPECT_NE(err.find("is not a name Save takes"), std::string::npos) << err;
  }
}

// A name with a character beyond Latin-1, here an emoji of four bytes in
// UTF-8, is refused with status 2 wherever a picture's name comes in: the
// PICTURE of a replay or of the window, with a recording or without, alone
// or at the end of a path. Nothing is written.
TEST(FileNamesE2E, ANameBeyondLatin1IsRefusedWhereverItComesIn) {
  const std::string emoji = "\xf0\x9f\x98\x80";
  const std::string dir = test::make_temp_dir();
  mkdir((dir + "/pics").c_str(), 0755);
  write_file(dir + "/" + emoji, picture_file_bytes(test::random_colours(kPicturePixels, 3)));
  write_file(dir + "/pics/" + emoji, picture_file_bytes(test::random_colours(kPicturePixels, 4)));
  const std::vector<std::vector<std::string>> lines = {
      {"--replay", "/dev/null", emoji},
      {"--replay", "/dev/null", "--screenshot", "end.png", "pics/" + emoji},
      {emoji},
      {"--scale", "2", "pics/" + emoji},
      {"--record", "session.txt", emoji},
  };
  for (const std::vector<std::string>& args : lines) {
    SCOPED_TRACE(args.front() + " ... " + args.back());
    std::string err;
    EXPECT_EQ(test::run_paint16(args, dir, &err), 2);
    EXPECT_NE(err.find("is not a name Save takes"), std::string::npos) << err;
    EXPECT_EQ(test::entries(dir), (std::vector<std::string>{"pics", "stderr.txt", emoji}));
    EXPECT_EQ(test::entries(dir + "/pics"), std::vector<std::string>{emoji});
  }
}

}  // namespace
}  // namespace paint16
