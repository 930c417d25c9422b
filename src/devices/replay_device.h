// The headless device: mouse reads, undo and redo, key codes and screenshots
// from a script.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "platform/device.h"

namespace paint16 {

// The bounds of a script: longer lines and larger scripts are refused.
inline constexpr std::size_t kMaxScriptLine = 4096;                  // bytes, without the newline
inline constexpr std::size_t kMaxScriptBytes = std::size_t{256} << 20;  // 256 MiB
inline constexpr long kMaxMouseCount = 1'000'000'000;               // COUNT of one mouse line
// Shot lines queued (a run of equal ones in a row counts once).
inline constexpr std::size_t kMaxShots = std::size_t{1} << 22;

// One command of a script, in script order, for whoever turns a script
// into another form (a link); comments and blank lines are none.
struct ScriptCommand {
  enum class Kind { kMouse, kKeys, kUndo, kRedo, kShot };
  Kind kind = Kind::kMouse;
  MouseSample mouse;      // kMouse
  long count = 1;         // kMouse: the reads it stands for
  std::string_view keys;  // kKeys: the codes, a byte each
};
using ScriptCommandListener = std::function<void(const ScriptCommand&)>;

class ReplayDevice : public Device {
 public:
  // Reads and checks the whole script before anything runs, a pipe too.
  // Fails for a bad script line, as "SCRIPT:LINE: message", or a script
  // that cannot be read or is too large, as "SCRIPT: message". The script
  // is parsed as it is read and only what it asks for is kept, a few bytes
  // a line. `final_shot`, when not empty, is written when the session ends.
  // `listener`, when set, hears each command once its line is checked.
  static Result<std::unique_ptr<ReplayDevice>> from_file(const std::string& path,
                                                         const std::string& final_shot = "",
                                                         const ScriptCommandListener& listener = {});
  static Result<std::unique_ptr<ReplayDevice>> from_text(std::string_view text,
                                                         const std::string& name = "script",
                                                         const std::string& final_shot = "",
                                                         const ScriptCommandListener& listener = {});

  // The next mouse line's state; undo and redo lines before it are dropped.
  MouseSample read_mouse() override;
  // An undo or redo line when it comes next, or else the next mouse line's state.
  MouseSample read_mouse_waiting(Request* request) override;
  int read_key() override;
  void set_pointer_visible(bool visible) override { pointer_visible_ = visible; }
  void close() override;

  // From now on a relative shot or final shot path (not "-") names a file in `dir`,
  // so that the program may move to another directory once the script is read.
  void keep_relative_paths_in(const std::string& dir) { relative_base_ = dir; }

  bool pointer_visible() const { return pointer_visible_; }
  std::size_t mouse_reads() const { return mouse_reads_; }
  std::size_t key_reads() const { return key_reads_; }
  // The script's reads taken so far, in script order: mouse reads, undo and
  // redo lines (dropped ones too) and key reads.
  std::size_t reads_taken() const { return mouse_taken_ + key_reads_; }
  // True once a screenshot could not be written.
  bool shot_failed() const { return shot_failed_; }

 private:
  class Parser;
  // Equal mouse lines in a row; packed, as a long script holds millions.
  struct [[gnu::packed]] MouseRun {
    std::uint64_t x : 10;
    std::uint64_t y : 9;
    std::uint64_t buttons : 2;
    std::uint64_t count : 30;  // reads left, at least 1
  };
  // An undo or redo line.
  struct [[gnu::packed]] RequestLine {
    Request request;
  };
  // What the mouse queue holds, in script order. The two kinds are distinct
  // types: only a mouse run can take the next equal mouse line.
  using MouseEntry = std::variant<MouseRun, RequestLine>;
  static_assert(sizeof(MouseEntry) == 8);

  // Joins a mouse line to the last entry when that is a run of the same
  // state with room left, else queues it as a run of its own.
  void queue_mouse_line(const MouseSample& s, unsigned count);
  void queue_request(Request request);

  // Shot lines in a row with the same file and nothing read between them
  // are one entry; a file name is kept once for the shots in a row that
  // give it. A long script of shots keeps a few bytes a line.
  struct Shot {
    std::uint64_t mouse_before;  // mouse reads, undo and redo lines that must be consumed first
    std::uint32_t keys_before;   // key reads that must be consumed first (a key takes a byte of script)
    std::uint32_t name_at;       // the file name in shot_names_
    std::uint32_t name_size;
    std::uint32_t times;         // shot lines, at least 1
  };
  static_assert(sizeof(Shot) == 24);

  // Queues a shot line; false when kMaxShots entries are queued already.
  bool add_shot(std::string_view path, std::size_t mouse_before, std::size_t keys_before);
  MouseSample take_mouse_read();
  void write_shot(const std::string& path);
  void write_shots(const Shot& shot);
  void write_due_shots();
  void write_remaining_shots();
  // Out of input: the remaining shots are written and the session ends.
  [[noreturn]] void finish();

  std::deque<MouseEntry> mouse_;
  std::deque<std::uint8_t> keys_;
  std::vector<Shot> shots_;
  std::string shot_names_;
  std::size_t next_shot_ = 0;
  // The last screenshot's PNG and the screen it shows, so that a shot of
  // an unchanged screen is not encoded again.
  std::vector<std::uint8_t> shot_png_;
  std::uint64_t shot_generation_ = 0;
  // The file the last shot replaced, as it was then: a shot of the same
  // screen to it finds it unchanged and need not write it again.
  std::string last_shot_path_;
  std::uint64_t last_shot_generation_ = 0;
  struct stat last_shot_file_ {};
  std::string final_shot_;
  std::string relative_base_;  // empty: the current directory
  std::size_t mouse_reads_ = 0;
  std::size_t mouse_taken_ = 0;  // mouse reads, and undo and redo lines consumed or dropped
  std::size_t key_reads_ = 0;
  bool pointer_visible_ = false;
  bool closed_ = false;
  bool shot_failed_ = false;
};

}  // namespace paint16
