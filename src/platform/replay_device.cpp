/*
 * Turns a script into queues of mouse runs, key codes and screenshots, then answers device reads
 * from the front of the first two. The whole text is parsed before a device is returned, so a bad
 * line throws ScriptError before the first read. Each screenshot carries the counts of mouse
 * entries and keys that stand before it, and reads compare their own progress with these to write
 * it in time. A read that finds its queue empty writes the remaining screenshots and throws
 * SessionEnd.
 */
#include "platform/replay_device.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "platform/png_io.h"

namespace paint16 {
namespace {

// Must not fall below the longest run RecordingDevice writes on one line, or a recorded script
// could be refused.
constexpr long kMaxCount = 1'000'000'000;

// Splits a line into fields separated by blanks.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Parses a decimal integer in lo..hi; false when it is not one.
bool parse_int(std::string_view s, long lo, long hi, long* out) {
  long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole field must be used up: "12x" stops at the x and fails. An empty field, a leading
  // plus and a number too large for long fail as well.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

class ScriptParser {
 public:
  explicit ScriptParser(std::string name) : name_(std::move(name)) {}

  [[noreturn]] void fail(const std::string& message) const {
    throw ScriptError(name_ + ":" + std::to_string(line_no_) + ": " + message);
  }

  long number(std::string_view field, const char* what, long lo, long hi) const {
    long v = 0;
    if (!parse_int(field, lo, hi, &v)) {
      std::ostringstream m;
      m << what << " must be a whole number from " << lo << " to " << hi << ", not '" << field << "'";
      fail(m.str());
    }
    return v;
  }

  std::string name_;
  long line_no_ = 0;
};

}  // namespace

std::unique_ptr<ReplayDevice> ReplayDevice::from_file(const std::string& path,
                                                      const std::string& final_shot) {
  // A directory opens like a file and only fails when read, so every read
  // is checked: a script that cannot be read must not pass for an empty one.
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) throw ScriptError(path + ": cannot open the script");
  std::string text;
  char buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  // Asked before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) throw ScriptError(path + ": cannot read the script");
  return from_text(text, path, final_shot);
}

std::unique_ptr<ReplayDevice> ReplayDevice::from_text(std::string_view text, const std::string& name,
                                                      const std::string& final_shot) {
  auto dev = std::unique_ptr<ReplayDevice>(new ReplayDevice());
  dev->final_shot_ = final_shot;
  ScriptParser p(name);
  std::size_t mouse_total = 0;
  std::size_t keys_total = 0;

  std::size_t pos = 0;
  // A last line without a newline is still parsed: nl becomes text.size(), and pos then passes it
  // and ends the loop.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    // Counted before blank lines and comments are skipped, so messages give the line's true
    // number, from 1.
    ++p.line_no_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string_view body = trim(line);
    if (body.empty() || body.front() == '#') continue;

    // `type` takes the rest of the line after one blank literally, a '#'
    // included.
    if (body == "type" || (body.substr(0, 4) == "type" && (body[4] == ' ' || body[4] == '\t'))) {
      // Taken from line, not the trimmed body, to keep trailing blanks: "type" followed by two
      // blanks queues one blank as a key.
      std::string_view rest = line.substr(line.find("type") + 4);
      if (!rest.empty()) rest.remove_prefix(1);
      for (unsigned char c : rest) dev->keys_.push_back(c);
      keys_total += rest.size();
      continue;
    }

    // Elsewhere a '#' starts a trailing comment.
    std::size_t hash = body.find('#');
    if (hash != std::string_view::npos) body = trim(body.substr(0, hash));
    auto f = fields_of(body);
    // There is a first field, since body was neither empty nor started with '#' before the comment
    // was cut off.
    const std::string_view cmd = f[0];

    if (cmd == "mouse") {
      if (f.size() != 4 && f.size() != 5) p.fail("mouse takes X Y BUTTONS [COUNT]");
      MouseRun run;
      run.sample.x = static_cast<int>(p.number(f[1], "X", 0, 639));
      run.sample.y = static_cast<int>(p.number(f[2], "Y", 0, 479));
      run.sample.buttons = static_cast<int>(p.number(f[3], "BUTTONS", 0, 3));
      run.count = f.size() == 5 ? p.number(f[4], "COUNT", 1, kMaxCount) : 1;
      // Counts reads, not lines: after "mouse 10 20 1 3" and "undo" the total is 4, and a shot
      // there waits for four entries to be taken.
      mouse_total += static_cast<std::size_t>(run.count);
      dev->mouse_.push_back(run);
    } else if (cmd == "key") {
      if (f.size() < 2) p.fail("key takes at least one CODE");
      for (std::size_t i = 1; i < f.size(); ++i) {
        dev->keys_.push_back(static_cast<int>(p.number(f[i], "CODE", 0, 255)));
      }
      keys_total += f.size() - 1;
    } else if (cmd == "undo" || cmd == "redo") {
      if (f.size() != 1) p.fail(std::string(cmd) + " takes nothing");
      MouseRun run;
      run.count = 1;
      run.request = cmd == "undo" ? Request::kUndo : Request::kRedo;
      ++mouse_total;
      dev->mouse_.push_back(run);
    } else if (cmd == "shot") {
      // Cut from body rather than taken from the fields, so a file name may hold blanks.
      std::string_view file = trim(body.substr(4));
      if (file.empty()) p.fail("shot takes a FILE");
      dev->shots_.push_back(Shot{std::string(file), mouse_total, keys_total});
    } else {
      p.fail("unknown command '" + std::string(cmd) + "' (expected mouse, key, type, shot, undo or redo)");
    }
  }
  return dev;
}

void ReplayDevice::write_shot(const std::string& path) {
  std::string error;
  const bool relative = !relative_base_.empty() && !path.starts_with('/');
  if (!write_screenshot(relative ? relative_base_ + "/" + path : path, &error)) {
    std::fprintf(stderr, "paint16: %s\n", error.c_str());
    shot_failed_ = true;
  }
}

// Both counts must be reached, and shots go out in script order: one that still waits for a key
// also holds back those after it.
void ReplayDevice::write_due_shots() {
  while (next_shot_ < shots_.size() && mouse_taken_ >= shots_[next_shot_].mouse_before &&
         key_reads_ >= shots_[next_shot_].keys_before) {
    write_shot(shots_[next_shot_++].path);
  }
}

void ReplayDevice::write_remaining_shots() {
  while (next_shot_ < shots_.size()) write_shot(shots_[next_shot_++].path);
  if (!final_shot_.empty()) write_shot(final_shot_);
  // Cleared so that a close after finish does not write the final shot a second time.
  final_shot_.clear();
}

// Does not return, which the reads rely on: they take the front of their queue right after the
// check that calls this. SessionEnd carries 2 once any shot has failed, else 0.
void ReplayDevice::finish() {
  write_remaining_shots();
  throw SessionEnd{shot_failed_ ? 2 : 0};
}

MouseSample ReplayDevice::read_mouse() {
  // A tool in the middle of its work has no use for undo or redo, as the
  // window drops Ctrl+Z in a drag.
  while (!mouse_.empty() && mouse_.front().request != Request::kNone) {
    mouse_.pop_front();
    // A dropped request still counts as taken, because mouse_total counted it; otherwise later
    // shots would come too late.
    ++mouse_taken_;
  }
  return take_mouse_read();
}

MouseSample ReplayDevice::read_mouse_waiting(Request* request) {
  // Comes before the request is taken, so a shot placed ahead of an undo line shows the canvas
  // before that undo.
  if (next_shot_ < shots_.size()) write_due_shots();
  *request = Request::kNone;
  if (!mouse_.empty() && mouse_.front().request != Request::kNone) {
    *request = mouse_.front().request;
    mouse_.pop_front();
    ++mouse_taken_;
    return MouseSample{};
  }
  return take_mouse_read();
}

MouseSample ReplayDevice::take_mouse_read() {
  // Needed here as well for read_mouse, where the requests just dropped may have made a shot due.
  if (next_shot_ < shots_.size()) write_due_shots();
  if (mouse_.empty()) finish();
  MouseRun& run = mouse_.front();
  const MouseSample s = run.sample;
  // A run's count starts at 1 or more, so it reaches 0 exactly at its last read. The sample was
  // copied out first, as pop_front destroys the run.
  if (--run.count == 0) mouse_.pop_front();
  // Counts only samples handed out, while mouse_taken_ includes undo and redo entries; the shots
  // go by the latter.
  ++mouse_reads_;
  ++mouse_taken_;
  return s;
}

int ReplayDevice::read_key() {
  if (next_shot_ < shots_.size()) write_due_shots();
  if (keys_.empty()) finish();
  const int code = keys_.front();
  keys_.pop_front();
  ++key_reads_;
  return code;
}

// Also writes the shots the session never reached, when it ends before the script does. The flag
// makes a second call do nothing.
void ReplayDevice::close() {
  if (closed_) return;
  closed_ = true;
  write_remaining_shots();
}

}  // namespace paint16
