// Fuzzes the replay script parser, and runs the program on every script
// that parses and stays short.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/work_dir.h"
#include "platform/device.h"
#include "devices/replay_device.h"
#include "shell/main_loop.h"

namespace {

// Scripts with more mouse reads than this are only parsed, so that a run
// stays well inside the fuzzer's time limit.
constexpr std::size_t kMaxMouseReads = 20000;

// The total of the mouse counts, or SIZE_MAX when a script writes a
// screenshot (a fuzzed path must never be written to).
std::size_t mouse_reads_of(std::string_view text) {
  std::size_t total = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.substr(0, 4) == "shot") return SIZE_MAX;
    if (line.substr(0, 5) != "mouse") continue;
    // A fifth number is the count; the parser has already checked the fields.
    int field = 0;
    std::size_t count = 1;
    for (std::size_t i = 0; i < line.size() && line[i] != '#';) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '#') ++j;
      if (j > i && ++field == 5) count = std::strtoull(std::string(line.substr(i, j - i)).c_str(), nullptr, 10);
      i = j;
    }
    total += count;
    if (total > kMaxMouseReads) return total;
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program writes its picture and scratch files in the current directory.
  paint16::fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = paint16::ReplayDevice::from_text(text, "fuzz");
  if (!parsed) return 0;
  std::unique_ptr<paint16::ReplayDevice> dev = std::move(*parsed);
  if (mouse_reads_of(text) > kMaxMouseReads) return 0;
  paint16::set_device(std::move(dev));
  const int status = paint16::run_program();
  if (status != 0 && status != 1) std::abort();
  return 0;
}
