// Session links through the real program: `--link` makes one of a
// recording and its pictures, and `--replay LINK` replays it to the screen
// the recording gives, in a directory of its own; bad links are refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "support/pixels.h"
#include "support/replay_run.h"
#include "support/script_lines.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::mouse_line;
using test::press_release;

constexpr std::size_t kPicturePixels = 197091;

const std::string kLoad = press_release(160, 30);
const std::string kSave = press_release(220, 30);
const std::string kSaveAs = press_release(290, 30);
const std::string kFillTool = press_release(55, 115);
const std::string kTextTool = press_release(25, 205);
const std::string kRed = press_release(240, 420);
std::string name(const std::string& text) { return test::key_codes(text + "\r"); }
std::string stroke(int x, int y) {
  return mouse_line(x, y, 1) + mouse_line(x + 20, y + 9, 1) + mouse_line(x + 40, y, 1) + mouse_line(x + 40, y, 0);
}

// What `paint16 ARGS` prints on standard output, run in `dir`.
std::string output_of(const std::vector<std::string>& args, const std::string& dir, int* status) {
  std::string command = "cd '" + dir + "' && '" PAINT16_BINARY "'";
  for (const std::string& a : args) command += " '" + a + "'";
  std::FILE* pipe = ::popen((command + " 2>stderr.txt").c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int raw = pipe != nullptr ? ::pclose(pipe) : -1;
  *status = raw >= 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The link of `script` with the pictures named, in `dir`.
std::string make_link(const std::string& script, const std::string& dir, const std::vector<std::string>& pictures = {}) {
  test::write_file(dir + "/session.replay", Bytes(script.begin(), script.end()));
  std::vector<std::string> args = {"--link", "session.replay"};
  args.insert(args.end(), pictures.begin(), pictures.end());
  int status = -1;
  const std::string link = output_of(args, dir, &status);
  EXPECT_EQ(status, 0) << "--link of " << script;
  return link;
}

// The screenshot of a replay of `link` in a new directory, and its status.
// A link longer than the system takes as one argument (128 KiB) goes in a file.
test::ReplayResult replay_link(const std::string& link) {
  test::ReplayResult r;
  r.workdir = test::make_temp_dir();
  std::string given = link;
  if (link.size() > 100'000) {
    given = r.workdir + "/long.link";
    test::write_file(given, Bytes(link.begin(), link.end()));
  }
  r.status = test::run_paint16({"--replay", given, "--screenshot", "final.png"}, r.workdir, &r.stderr_text);
  if (r.status == 0) r.screen = test::read_screen_png(r.workdir + "/final.png");
  return r;
}

Bytes picture_of(int seed) { return test::picture_file_bytes(test::random_colours(kPicturePixels, seed)); }

TEST(LinkE2E, ReplaysAsTheRecordingDoes) {
  const std::string strokes = stroke(150, 100) + stroke(200, 160) + stroke(300, 250);
  const std::string fill = kFillTool + kRed + press_release(400, 300);
  const std::string text = kTextTool + press_release(120, 330) + test::key_codes("hi there\r");
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"strokes", strokes},
      {"a fill", strokes + fill},
      {"text", text},
      {"undo and redo", strokes + "undo\nundo\nredo\n" + fill + "undo\n"},
      {"a Load of a picture the link carries", strokes + kLoad + name("pic") + stroke(100, 300)},
      {"undo past a Load", strokes + kLoad + name("pic") + "undo\n"},
      {"a Save, then a Load of it", strokes + kSaveAs + name("mine") + fill + kLoad + name("mine")},
      {"mouse lines of many reads", mouse_line(10, 10, 0) + "mouse 300 300 0 1000\n" + strokes},
  };
  for (const Case& c : cases) {
    const std::string dir = test::make_temp_dir();
    test::write_file(dir + "/pic", picture_of(7));
    const test::ReplayResult script = test::run_replay(c.script, dir);
    ASSERT_EQ(script.status, 0) << c.what << ": " << script.stderr_text;
    const std::string link = make_link(c.script, dir, {"pic"});
    ASSERT_NE(link.find("http://127.0.0.1:8016/#s="), std::string::npos) << c.what << ": " << link;
    const test::ReplayResult linked = replay_link(link);
    ASSERT_EQ(linked.status, 0) << c.what << ": " << linked.stderr_text;
    EXPECT_TRUE(!linked.screen.empty() && linked.screen.pixels == script.screen.pixels) << c.what;
  }
}

TEST(LinkE2E, NeverTouchesTheUsersFiles) {
  // The user has pictures named as the link's; the link's session loads its
  // own, saves under both names, and leaves the user's directory as it was.
  const std::string dir = test::make_temp_dir();
  test::write_file(dir + "/pic", picture_of(1));
  const std::string script = kLoad + name("pic") + stroke(150, 100) + kSave + kSaveAs + name("NONAME");
  const std::string link = make_link(script, dir, {"pic"});
  const std::string user = test::make_temp_dir();
  test::write_file(user + "/pic", picture_of(2));
  test::write_file(dir + "/pic.link", Bytes(link.begin(), link.end()));
  std::string err;
  EXPECT_EQ(test::run_paint16({"--replay", dir + "/pic.link", "--screenshot", "final.png"}, user, &err), 0) << err;
  EXPECT_EQ(test::read_file(user + "/pic"), picture_of(2));
  EXPECT_EQ(test::entries(user), (std::vector<std::string>{"final.png", "pic", "stderr.txt"}));
  const test::ReplayResult script_run = test::run_replay(script, dir);
  EXPECT_TRUE(test::read_screen_png(user + "/final.png").pixels == script_run.screen.pixels) << "the link's own pic was loaded";
}

TEST(LinkE2E, AFileHoldingALinkAndTheTimelapse) {
  const std::string dir = test::make_temp_dir();
  const std::string script = stroke(150, 100) + stroke(200, 200) + "undo\n";
  const std::string link = make_link(script, dir);
  test::write_file(dir + "/shared.link", Bytes(link.begin(), link.end()));
  std::string err;
  ASSERT_EQ(test::run_paint16({"--replay", "session.replay", "--timelapse", "script.gif"}, dir, &err), 0) << err;
  ASSERT_EQ(test::run_paint16({"--replay", "shared.link", "--timelapse", "link.gif"}, dir, &err), 0) << err;
  EXPECT_EQ(test::read_file(dir + "/link.gif"), test::read_file(dir + "/script.gif"));
  // Shot lines would write files of a stranger's choosing: a link carries none.
  const std::string with_shot = make_link(script + "shot x.png\n", dir);
  EXPECT_EQ(with_shot, link);
}

// A link of `version` and these deflated bytes.
std::string link_of(std::uint8_t version, const Bytes& payload, int level = 9) {
  uLongf size = compressBound(static_cast<uLong>(payload.size()));
  Bytes packed(1 + size);
  packed[0] = version;
  compress2(packed.data() + 1, &size, payload.data(), static_cast<uLong>(payload.size()), level);
  packed.resize(1 + size);
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text = "http://127.0.0.1:8016/#s=";
  std::uint32_t bits = 0;
  int held = 0;
  for (const std::uint8_t b : packed) {
    bits = (bits << 8) | b;
    held += 8;
    while (held >= 6) text += kAlphabet[(bits >> (held -= 6)) & 63];
  }
  if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63];
  return text;
}

TEST(LinkE2E, BadLinksAreRefusedQuickly) {
  const std::string dir = test::make_temp_dir();
  const std::string good = make_link(stroke(150, 100), dir);
  // 17 MiB of zeros deflate to a link of 23 KB.
  const Bytes bomb(std::size_t{17} << 20, 0);
  Bytes far_count = {0, 4, 2, 2};  // no pictures; a mouse line of a count beyond any script's
  for (int i = 0; i < 5; ++i) far_count.push_back(0xff);
  far_count.push_back(0x0f);
  struct Case {
    const char* what;
    std::string link;
    const char* message;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 6), "the link is cut short"},
      {"a changed byte", good.substr(0, good.size() - 9) + (good[good.size() - 9] == 'A' ? "B" : "A") +
                             good.substr(good.size() - 8),
       "the link is damaged"},
      {"not base64url", good + "*", "not base64url"},
      {"another version", link_of(2, {0}), "version 2, and this paint16 reads version 1"},
      {"no fragment of ours", "http://127.0.0.1:8016/#x=", "cannot open the script"},
      {"a decompression bomb", link_of(1, bomb), "expands to more than 16 MiB"},
      {"an unknown line", link_of(1, {0, 200}), "unknown kind 200"},
      {"a mouse line off the screen", link_of(1, {0, 0, 0x80, 0x0a, 0}), "off the screen"},
      {"a count out of range", link_of(1, far_count), "out of range"},
      {"a picture of a bad name", link_of(1, {1, 1, 2, '.', '.', 0}), "not a bare name"},
      {"a picture that ends early", link_of(1, {1, 1, 1, 'p', 10, 3}), "it ends in picture 1"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(test::run_paint16({"--replay", c.link}, dir, &err), 2) << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
  EXPECT_EQ(test::entries(dir), (std::vector<std::string>{"session.replay", "stderr.txt"}));
}

TEST(LinkE2E, LinkOptionsAreChecked) {
  const std::string dir = test::make_temp_dir();
  test::write_file(dir + "/bad.replay", Bytes{'m', 'o', 'u', 's', 'e', ' ', '9', '\n'});
  test::write_file(dir + "/pic", picture_of(3));
  const std::string good = make_link(stroke(150, 100), dir);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--link", "bad.replay"}, "bad.replay:1: mouse takes X Y BUTTONS [COUNT]"},
      {{"--link", "session.replay", "missing"}, "missing"},
      {{"--link", "session.replay", "--screenshot", "x.png"}, "--screenshot works only with --replay"},
      {{"--replay", "session.replay", "--page", "http://x/"}, "--page works only with --link"},
      {{"--replay", good, "pic"}, "cannot be combined with a link"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(test::run_paint16(c.args, dir, &err), 2) << c.args[0];
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  int status = -1;
  const std::string other = output_of({"--link", "session.replay", "--page", "https://example.org/paint/#old"}, dir, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(other.substr(0, other.find('#')), "https://example.org/paint/");
  EXPECT_EQ(other.substr(other.find('#')), good.substr(good.find('#')));
}

}  // namespace
}  // namespace paint16
