#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/recording_device.h"
#include "devices/replay_device.h"
#include "support/replay_run.h"
#include "support/x_session.h"

namespace paint16 {
namespace {

using test::file_text;

// A device that hands out a fixed series of reads and then ends the session,
// as a window does when it is closed.
class ScriptedDevice : public Device {
 public:
  // `closed` must outlive the device, which writes through it in close(). The flag belongs to the
  // test because the recorder owns the device.
  ScriptedDevice(std::deque<MouseSample> mouse, std::deque<int> keys, bool* closed)
      : mouse_(std::move(mouse)), keys_(std::move(keys)), closed_(closed) {}
  MouseSample read_mouse() override {
    // Mouse and keys run out separately; whichever empty queue is read ends the session.
    if (mouse_.empty()) throw SessionEnd{1};
    MouseSample s = mouse_.front();
    mouse_.pop_front();
    return s;
  }
  int read_key() override {
    if (keys_.empty()) throw SessionEnd{1};
    int k = keys_.front();
    keys_.pop_front();
    return k;
  }
  void set_pointer_visible(bool visible) override { visible_ = visible; }
  void close() override { *closed_ = true; }
  bool visible_ = false;

 private:
  std::deque<MouseSample> mouse_;
  std::deque<int> keys_;
  bool* closed_;
};

// The fields are buttons, x, y, while a script line has x, y, buttons: {3, 639, 479} becomes
// "mouse 639 479 3".
const std::deque<MouseSample> kMouse{{0, 5, 6}, {0, 5, 6}, {1, 5, 6}, {1, 5, 6}, {1, 5, 6},
                                     {1, 7, 6}, {0, 7, 6}, {0, 7, 6}, {3, 639, 479}};

TEST(RecordingDevice, MergesEqualReadsKeepsOrderAndWritesOutWhenTheSessionEnds) {
  const std::string path = test::make_temp_dir() + "/session.txt";
  bool closed = false;
  std::vector<MouseSample> seen;
  {
    auto recorder = *RecordingDevice::open(path, [&] {
      return std::make_unique<ScriptedDevice>(kMouse, std::deque<int>{65, 0, 72}, &closed);
    });
    // The first two samples are equal and become one line with the count 2. The third differs and
    // starts a line of its own.
    for (int i = 0; i < 3; ++i) seen.push_back(recorder->read_mouse());
    EXPECT_EQ(recorder->read_key(), 65);
    // Equal to the sample before the key, yet they get a new line: a key ends the run, as merging
    // across it would lose the order.
    for (int i = 0; i < 2; ++i) seen.push_back(recorder->read_mouse());
    EXPECT_EQ(recorder->read_key(), 0);
    EXPECT_EQ(recorder->read_key(), 72);
    for (int i = 0; i < 4; ++i) seen.push_back(recorder->read_mouse());
    // The window is closed inside the next read: the script must be complete
    // before the session unwinds, not only when the recorder goes away.
    EXPECT_THROW(recorder->read_mouse(), SessionEnd);
    EXPECT_EQ(file_text(path),
              "# paint16 session: mouse X Y BUTTONS [COUNT], key CODE\n"
              "mouse 5 6 0 2\n"
              "mouse 5 6 1\n"
              "key 65\n"
              "mouse 5 6 1 2\n"
              "key 0\n"
              "key 72\n"
              "mouse 7 6 1\n"
              "mouse 7 6 0 2\n"
              "mouse 639 479 3\n");
    recorder->close();
    EXPECT_TRUE(closed);
  }
  // 3 + 2 + 4 reads use up the nine samples, so the read that threw added nothing.
  ASSERT_EQ(seen.size(), kMouse.size());

  // The script plays back the very reads that were recorded.
  auto replay = *ReplayDevice::from_file(path);
  for (const MouseSample& s : seen) {
    const MouseSample r = replay->read_mouse();
    EXPECT_EQ(r.x, s.x);
    EXPECT_EQ(r.y, s.y);
    EXPECT_EQ(r.buttons, s.buttons);
  }
  // The keys are asked for after the nine mouse reads, though the script has them in between:
  // replay serves the two kinds independently.
  for (int code : {65, 0, 72}) EXPECT_EQ(replay->read_key(), code);
  EXPECT_THROW(replay->read_mouse(), SessionEnd);
}

TEST(RecordingDevice, PassesThePointerOnAndRefusesAnUnwritableScriptBeforeOpeningTheDevice) {
  bool closed = false;
  ScriptedDevice* inner = nullptr;
  const auto open_inner = [&] {
    auto device = std::make_unique<ScriptedDevice>(kMouse, std::deque<int>{}, &closed);
    // A plain pointer to look inside with; it stays valid as long as the recorder holds the
    // device.
    inner = device.get();
    return device;
  };
  const std::string dir = test::make_temp_dir();
  EXPECT_FALSE(RecordingDevice::open(dir + "/no/such/dir/s.txt", open_inner));
  EXPECT_EQ(inner, nullptr) << "the device was opened for a script that cannot be written";

  auto recorder = *RecordingDevice::open(dir + "/s.txt", open_inner);
  ASSERT_NE(inner, nullptr);
  recorder->set_pointer_visible(true);
  EXPECT_TRUE(inner->visible_);
}

TEST(RecordingDevice, WritesAsItGoesBesideTheEarlierScriptAndReplacesItAtTheEnd) {
  const std::string dir = test::make_temp_dir();
  const std::string path = dir + "/notes.txt";
  { std::ofstream(path) << "my notes\n"; }
  bool closed = false;
  auto recorder = *RecordingDevice::open(path, [&] {
    return std::make_unique<ScriptedDevice>(kMouse, std::deque<int>{65}, &closed);
  });
  recorder->read_mouse();
  recorder->read_mouse();
  recorder->read_mouse();
  // The key also forces out the line for the third mouse read, which could otherwise still have
  // grown a count.
  recorder->read_key();
  // A session killed now keeps these lines in the file beside the script;
  // the earlier script is still whole.
  EXPECT_EQ(file_text(path), "my notes\n");
  std::string beside;
  // The directory holds just the script and the recording, so the entry that is not `path` is the
  // recording, whatever its name.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path() != path) beside = entry.path();
  }
  ASSERT_FALSE(beside.empty());
  EXPECT_EQ(file_text(beside),
            "# paint16 session: mouse X Y BUTTONS [COUNT], key CODE\n"
            "mouse 5 6 0 2\n"
            "mouse 5 6 1\n"
            "key 65\n");
  EXPECT_TRUE(recorder->finish());
  // Nine characters, the length of "# paint16", are enough to tell the recording from the notes.
  EXPECT_EQ(file_text(path).substr(0, 9), "# paint16");
  EXPECT_FALSE(std::filesystem::exists(beside));
}

TEST(RecordingDevice, TheScriptBesideHasTheEarlierScriptsModeFromTheStart) {
  // Over a private script, the recording is never readable by others.
  const std::string dir = test::make_temp_dir();
  const std::string path = dir + "/private.txt";
  { std::ofstream(path) << "mine\n"; }
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  bool closed = false;
  auto recorder = *RecordingDevice::open(path, [&] { return std::make_unique<ScriptedDevice>(kMouse, std::deque<int>{}, &closed); });
  // One read is enough here, since the mode is checked while the recording is still going on.
  recorder->read_mouse();
  std::string beside;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path() != path) beside = entry.path();
  }
  ASSERT_FALSE(beside.empty());
  struct stat st {};
  ASSERT_EQ(stat(beside.c_str(), &st), 0);
  // Checked before finish(), so a mode corrected at the end would not pass; the check after it
  // shows that the mode survives the replacement.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << (st.st_mode & 0777);
  EXPECT_TRUE(recorder->finish());
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RecordingDevice, AScriptThatTakesNoDataFailsBeforeTheDeviceOpens) {
  bool opened = false;
  bool closed = false;
  const auto open_inner = [&] {
    opened = true;
    return std::make_unique<ScriptedDevice>(std::deque<MouseSample>{}, std::deque<int>{}, &closed);
  };
  // /dev/full can be opened, but writes to it fail with ENOSPC. The error can therefore show up
  // here only if open() writes something out before it makes the device.
  const auto recorder = RecordingDevice::open("/dev/full", open_inner);
  EXPECT_FALSE(recorder) << "a recording into /dev/full was taken";
  EXPECT_NE(recorder.message().find("No space left on device"), std::string::npos) << recorder.message();
  EXPECT_FALSE(opened);
}

TEST(RecordingDevice, AFailedWriteIsReportedAtOnceAndWhatWasRecordedStays) {
  // A full disk, as the file size limit makes one, in a child.
  const std::string dir = test::make_temp_dir();
  const std::string path = dir + "/session.txt";
  const int status = test::in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small {};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &small);
    std::deque<int> keys;
    for (int i = 0; i < 100; ++i) keys.push_back(100 + i);
    std::vector<std::string> reports;
    bool closed = false;
    auto recorder = *RecordingDevice::open(
        path, [&] { return std::make_unique<ScriptedDevice>(kMouse, keys, &closed); },
        [&](const std::string& message) { reports.push_back(message); });
    for (int i = 0; i < 100; ++i) {
      recorder->read_key();
      // Said at the first failure, before the session ends.
      if (!reports.empty()) break;
    }
    if (reports.size() != 1) return 1;
    if (reports[0].find("cannot write " + path + ": File too large") == std::string::npos) return 2;
    if (recorder->finish()) return 3;
    return reports.size() == 1 ? 0 : 4;
  });
  ASSERT_EQ(status, 0) << "1: not reported once, 2: another message, 3: finished as if whole, 4: reported again";
  const std::string text = file_text(path);
  ASSERT_GT(text.size(), 200u) << "what was recorded went";
  EXPECT_LE(text.size(), 300u);
  EXPECT_EQ(text.back(), '\n') << "ends with a line cut short";
  EXPECT_EQ(text.rfind("# paint16 session", 0), 0u);
  EXPECT_EQ(test::entries(dir), std::vector<std::string>{"session.txt"});
}

TEST(RecordingDevice, AnEndingSignalBeforeTheDeviceOpensLeavesNoFile) {
  // SIGTERM while the window is being opened: the script beside is removed
  // with the program, and an earlier script stays as it was.
  const std::string dir = test::make_temp_dir();
  for (const bool earlier : {false, true}) {
    if (earlier) test::write_file(dir + "/r.txt", {'o', 'l', 'd'});
    const int status = test::in_child([&] {
      signal(SIGTERM, SIG_DFL);
      (void)RecordingDevice::open(dir + "/r.txt", []() -> Result<std::unique_ptr<Device>> {
        raise(SIGTERM);
        return fail("not reached");
      });
      return 0;
    });
    EXPECT_EQ(status, 128 + SIGTERM) << earlier;
    EXPECT_EQ(test::entries(dir), earlier ? std::vector<std::string>{"r.txt"} : std::vector<std::string>{}) << earlier;
    if (earlier) {
      EXPECT_EQ(file_text(dir + "/r.txt"), "old");
    }
  }
}

}  // namespace
}  // namespace paint16
