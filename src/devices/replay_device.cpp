#include "devices/replay_device.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/quoted_text.h"
#include "base/result.h"
#include "platform/graphics.h"
#include "platform/output_file.h"
#include "platform/png_io.h"

namespace paint16 {
namespace {

constexpr long kMaxCount = kMaxMouseCount;
// The most reads one packed run holds.
constexpr std::uint64_t kMaxRun = (std::uint64_t{1} << 30) - 1;

std::string too_large(const std::string& name) {
  return name + ": the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
}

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
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

// Checks one line at a time and queues what it asks for, so a script is
// never held whole in memory.
class ReplayDevice::Parser {
 public:
  Parser(ReplayDevice* dev, std::string name, const ScriptCommandListener* listener = nullptr)
      : dev_(dev), name_(std::move(name)), listener_(listener) {}

  // The line's failure, as "SCRIPT:LINE: message".
  Failure fail(const std::string& message) const {
    return paint16::fail(name_ + ":" + std::to_string(line_no_) + ": " + message);
  }

  // The bytes of one line, without its newline.
  Status line(std::string_view line) {
    ++line_no_;
    // A CR before the newline is no part of the line, nor of its length.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxScriptLine) {
      return fail("the line is longer than " + std::to_string(kMaxScriptLine) + " bytes");
    }

    std::string_view body = trim(line);
    if (body.empty() || body.front() == '#') return done();
    if (body == "type" || (body.substr(0, 4) == "type" && (body[4] == ' ' || body[4] == '\t'))) {
      type_line(line);
      return done();
    }
    // Elsewhere a '#' starts a trailing comment.
    const std::size_t hash = body.find('#');
    if (hash != std::string_view::npos) body = trim(body.substr(0, hash));
    const auto f = fields_of(body);
    const std::string_view cmd = f[0];
    if (cmd == "mouse") return mouse_line(f);
    if (cmd == "key") return key_line(f);
    if (cmd == "undo" || cmd == "redo") return request_line(f);
    if (cmd == "shot") return shot_line(body);
    return fail("unknown command " + quoted(cmd) + " (expected mouse, key, type, shot, undo or redo)");
  }

 private:
  // `type` takes the rest of the line after one blank literally, a '#'
  // included.
  void type_line(std::string_view line) {
    std::string_view rest = line.substr(line.find("type") + 4);
    if (!rest.empty()) rest.remove_prefix(1);
    for (unsigned char c : rest) dev_->keys_.push_back(c);
    keys_total_ += rest.size();
    if (!rest.empty()) tell({ScriptCommand::Kind::kKeys, {}, 0, rest});
  }

  Status mouse_line(const std::vector<std::string_view>& f) {
    if (f.size() != 4 && f.size() != 5) return fail("mouse takes X Y BUTTONS [COUNT]");
    long x = 0, y = 0, buttons = 0, count = 1;
    Status read = number(f[1], "X", 0, 639, &x);
    if (read) read = number(f[2], "Y", 0, 479, &y);
    if (read) read = number(f[3], "BUTTONS", 0, 3, &buttons);
    if (read && f.size() == 5) read = number(f[4], "COUNT", 1, kMaxCount, &count);
    if (!read) return read;
    mouse_total_ += static_cast<unsigned>(count);
    MouseSample s;
    s.x = static_cast<int>(x);
    s.y = static_cast<int>(y);
    s.buttons = static_cast<int>(buttons);
    dev_->queue_mouse_line(s, static_cast<unsigned>(count));
    tell({ScriptCommand::Kind::kMouse, s, count, {}});
    return done();
  }

  Status key_line(const std::vector<std::string_view>& f) {
    if (f.size() < 2) return fail("key takes at least one CODE");
    std::string codes;
    for (std::size_t i = 1; i < f.size(); ++i) {
      long code = 0;
      if (Status read = number(f[i], "CODE", 0, 255, &code); !read) return read;
      dev_->keys_.push_back(static_cast<std::uint8_t>(code));
      codes += static_cast<char>(code);
    }
    keys_total_ += f.size() - 1;
    tell({ScriptCommand::Kind::kKeys, {}, 0, codes});
    return done();
  }

  // An undo or redo line.
  Status request_line(const std::vector<std::string_view>& f) {
    if (f.size() != 1) return fail(std::string(f[0]) + " takes nothing");
    ++mouse_total_;
    dev_->queue_request(f[0] == "undo" ? Request::kUndo : Request::kRedo);
    tell({f[0] == "undo" ? ScriptCommand::Kind::kUndo : ScriptCommand::Kind::kRedo, {}, 0, {}});
    return done();
  }

  Status shot_line(std::string_view body) {
    std::string_view file = trim(body.substr(4));
    if (file.empty()) return fail("shot takes a FILE");
    if (!dev_->add_shot(file, mouse_total_, keys_total_)) return fail("more than " + std::to_string(kMaxShots) + " shots");
    tell({ScriptCommand::Kind::kShot, {}, 0, {}});
    return done();
  }

  Status number(std::string_view field, const char* what, long lo, long hi, long* v) const {
    if (!parse_int(field, lo, hi, v)) {
      return fail(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                  std::to_string(hi) + ", not " + quoted(field));
    }
    return done();
  }

  void tell(const ScriptCommand& command) const {
    if (listener_ != nullptr && *listener_) (*listener_)(command);
  }

  ReplayDevice* dev_;
  std::string name_;
  const ScriptCommandListener* listener_;
  long line_no_ = 0;
  std::size_t mouse_total_ = 0;
  std::size_t keys_total_ = 0;
};

Result<std::unique_ptr<ReplayDevice>> ReplayDevice::from_file(const std::string& path,
                                                              const std::string& final_shot,
                                                              const ScriptCommandListener& listener) {
  // A directory opens like a file and only fails when read, so every read
  // is checked: a script that cannot be read must not pass for an empty one.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (in == nullptr) return fail(path + ": cannot open the script");
  auto dev = std::unique_ptr<ReplayDevice>(new ReplayDevice());
  dev->final_shot_ = final_shot;
  Parser parser(dev.get(), path, &listener);
  // A line is taken from the buffer once its newline is in; what is left
  // of a line waits at the front for the next read.
  std::vector<char> buffer(kMaxScriptLine + 2 + (1 << 16));
  std::size_t held = 0;
  std::size_t total = 0;
  for (;;) {
    const std::size_t n = std::fread(buffer.data() + held, 1, buffer.size() - held, in.get());
    if (n == 0) break;
    total += n;
    if (total > kMaxScriptBytes) return fail(too_large(path));
    const std::string_view chunk(buffer.data(), held + n);
    std::size_t pos = 0;
    for (std::size_t nl; (nl = chunk.find('\n', pos)) != std::string_view::npos; pos = nl + 1) {
      if (Status parsed = parser.line(chunk.substr(pos, nl - pos)); !parsed) return parsed.failure();
    }
    held = chunk.size() - pos;
    // Past the limit without a newline: the line is too long whatever follows.
    if (held > kMaxScriptLine + 1) return parser.line(chunk.substr(pos)).failure();
    std::memmove(buffer.data(), buffer.data() + pos, held);
  }
  if (std::ferror(in.get()) != 0) return fail(path + ": cannot read the script");
  if (Status parsed = parser.line(std::string_view(buffer.data(), held)); !parsed) return parsed.failure();
  return dev;
}

Result<std::unique_ptr<ReplayDevice>> ReplayDevice::from_text(std::string_view text, const std::string& name,
                                                              const std::string& final_shot,
                                                              const ScriptCommandListener& listener) {
  if (text.size() > kMaxScriptBytes) return fail(too_large(name));
  auto dev = std::unique_ptr<ReplayDevice>(new ReplayDevice());
  dev->final_shot_ = final_shot;
  Parser parser(dev.get(), name, &listener);
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    if (Status parsed = parser.line(text.substr(pos, nl - pos)); !parsed) return parsed.failure();
    pos = nl + 1;
  }
  return dev;
}

void ReplayDevice::queue_mouse_line(const MouseSample& s, unsigned count) {
  // Equal lines in a row are one run, as a recording merges equal reads.
  MouseRun* last = mouse_.empty() ? nullptr : std::get_if<MouseRun>(&mouse_.back());
  if (last != nullptr && static_cast<int>(last->x) == s.x && static_cast<int>(last->y) == s.y &&
      static_cast<int>(last->buttons) == s.buttons && std::uint64_t{last->count} + count <= kMaxRun) {
    last->count += count;
    return;
  }
  // Built where it is kept: a packed run put together on the stack and copied
  // is written in pieces and read back whole, which stalls the copy.
  MouseRun& run = std::get<MouseRun>(mouse_.emplace_back(std::in_place_type<MouseRun>));
  run.x = static_cast<unsigned>(s.x);
  run.y = static_cast<unsigned>(s.y);
  run.buttons = static_cast<unsigned>(s.buttons);
  run.count = count;
}

void ReplayDevice::queue_request(Request request) { mouse_.push_back(RequestLine{request}); }

bool ReplayDevice::add_shot(std::string_view path, std::size_t mouse_before, std::size_t keys_before) {
  if (!shots_.empty()) {
    Shot& last = shots_.back();
    const std::string_view last_path(shot_names_.data() + last.name_at, last.name_size);
    if (last_path == path) {
      if (last.mouse_before == mouse_before && last.keys_before == keys_before && last.times < UINT32_MAX) {
        ++last.times;
        return true;
      }
      if (shots_.size() >= kMaxShots) return false;
      shots_.push_back(Shot{mouse_before, static_cast<std::uint32_t>(keys_before), last.name_at, last.name_size, 1});
      return true;
    }
  }
  if (shots_.size() >= kMaxShots) return false;
  // Both fit: the script is at most 256 MiB, and a key or a name byte takes a byte of it.
  shots_.push_back(Shot{mouse_before, static_cast<std::uint32_t>(keys_before),
                        static_cast<std::uint32_t>(shot_names_.size()), static_cast<std::uint32_t>(path.size()), 1});
  shot_names_.append(path);
  return true;
}

namespace {
// Whether `a` is still the file `b` was, unchanged.
bool same_file_unchanged(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}
}  // namespace

void ReplayDevice::write_shot(const std::string& path) {
  const bool relative = !relative_base_.empty() && !path.starts_with('/') && path != "-";
  const std::string target = relative ? relative_base_ + "/" + path : path;
  struct stat now {};
  if (!last_shot_path_.empty() && target == last_shot_path_ && last_shot_generation_ == frame_generation() &&
      ::stat(target.c_str(), &now) == 0 && same_file_unchanged(now, last_shot_file_)) {
    return;
  }
  last_shot_path_.clear();
  if (shot_png_.empty() || shot_generation_ != frame_generation()) {
    shot_png_.clear();
    if (const Status encoded = encode_palette_png(kScreenWidth, kScreenHeight, framebuffer().data(), &shot_png_);
        !encoded) {
      shot_png_.clear();
      std::fprintf(stderr, "paint16: %s\n", encoded.message().c_str());
      shot_failed_ = true;
      return;
    }
    shot_generation_ = frame_generation();
  }
  OutputFile out;
  Status written = out.open(target);
  if (written) {
    out.write(shot_png_);
    written = out.commit(/*sync=*/false);
  }
  if (!written) {
    std::fprintf(stderr, "paint16: %s\n", written.message().c_str());
    shot_failed_ = true;
  } else if (!out.is_stream() && ::stat(target.c_str(), &last_shot_file_) == 0) {
    last_shot_path_ = target;
    last_shot_generation_ = shot_generation_;
  }
}

void ReplayDevice::write_shots(const Shot& shot) {
  const std::string path(shot_names_, shot.name_at, shot.name_size);
  for (std::uint32_t i = 0; i < shot.times; ++i) write_shot(path);
}

void ReplayDevice::write_due_shots() {
  while (next_shot_ < shots_.size() && mouse_taken_ >= shots_[next_shot_].mouse_before &&
         key_reads_ >= shots_[next_shot_].keys_before) {
    write_shots(shots_[next_shot_++]);
  }
}

void ReplayDevice::write_remaining_shots() {
  while (next_shot_ < shots_.size()) write_shots(shots_[next_shot_++]);
  if (!final_shot_.empty()) write_shot(final_shot_);
  final_shot_.clear();
}

void ReplayDevice::finish() {
  write_remaining_shots();
  throw SessionEnd{shot_failed_ ? 2 : 0};
}

MouseSample ReplayDevice::read_mouse() {
  // A tool in the middle of its work has no use for undo or redo, as the
  // window drops Ctrl+Z in a drag.
  while (!mouse_.empty() && std::holds_alternative<RequestLine>(mouse_.front())) {
    mouse_.pop_front();
    ++mouse_taken_;
  }
  return take_mouse_read();
}

MouseSample ReplayDevice::read_mouse_waiting(Request* request) {
  if (next_shot_ < shots_.size()) write_due_shots();
  *request = Request::kNone;
  if (const RequestLine* line = mouse_.empty() ? nullptr : std::get_if<RequestLine>(&mouse_.front())) {
    *request = line->request;
    mouse_.pop_front();
    ++mouse_taken_;
    return MouseSample{};
  }
  return take_mouse_read();
}

MouseSample ReplayDevice::take_mouse_read() {
  if (next_shot_ < shots_.size()) write_due_shots();
  if (mouse_.empty()) finish();
  // Undo and redo lines are taken before a mouse read.
  MouseRun& run = std::get<MouseRun>(mouse_.front());
  MouseSample s;
  s.x = static_cast<int>(run.x);
  s.y = static_cast<int>(run.y);
  s.buttons = static_cast<int>(run.buttons);
  if (run.count == 1) {
    mouse_.pop_front();
  } else {
    --run.count;
  }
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

void ReplayDevice::close() {
  if (closed_) return;
  closed_ = true;
  write_remaining_shots();
}

}  // namespace paint16
