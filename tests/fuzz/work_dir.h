// The directory a fuzz target works in: its own, under $TMPDIR (or /tmp),
// made at start-up and removed when the target ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace paint16::fuzz {

// Makes the directory and moves into it; aborts when it cannot.
inline void enter_work_dir() {
  // A plain array: it must outlive the static objects destroyed before the
  // exit handler runs.
  static char dir[4096];
  const char* base = std::getenv("TMPDIR");
  const std::string templ = std::string(base && *base ? base : "/tmp") + "/paint16-fuzz-XXXXXX";
  if (templ.size() >= sizeof dir) std::abort();
  templ.copy(dir, templ.size());
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
}

}  // namespace paint16::fuzz
