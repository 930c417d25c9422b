#include "devices/script_writer.h"

#include <utility>

namespace paint16 {
namespace {

// The longest run one script line may hold; longer runs take several lines.
constexpr long kMaxRun = 1'000'000'000;

}  // namespace

ScriptWriter::ScriptWriter() : lines_("# paint16 session: mouse X Y BUTTONS [COUNT], key CODE\n") {}

void ScriptWriter::mouse(const MouseSample& sample) {
  const bool same = held_count_ > 0 && sample.x == held_.x && sample.y == held_.y &&
                    sample.buttons == held_.buttons;
  if (!same || held_count_ == kMaxRun) {
    end();
    held_ = sample;
  }
  ++held_count_;
}

void ScriptWriter::key(int code) {
  end();
  lines_ += "key " + std::to_string(code) + '\n';
}

void ScriptWriter::request(Request request) {
  end();
  lines_ += request == Request::kUndo ? "undo\n" : "redo\n";
}

void ScriptWriter::end() {
  write_held_mouse(&lines_);
  held_count_ = 0;
}

std::string ScriptWriter::take_lines() { return std::exchange(lines_, std::string()); }

std::string ScriptWriter::script() const {
  std::string text = lines_;
  write_held_mouse(&text);
  return text;
}

void ScriptWriter::write_held_mouse(std::string* to) const {
  if (held_count_ == 0) return;
  *to += "mouse " + std::to_string(held_.x) + ' ' + std::to_string(held_.y) + ' ' + std::to_string(held_.buttons);
  if (held_count_ > 1) *to += ' ' + std::to_string(held_count_);
  *to += '\n';
}

}  // namespace paint16
