// Whole-file reads, and Save's way to the program's one file writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/output_file.h"

namespace paint16 {

// True for a name that refers to an entry of the current directory itself:
// not empty, no '/', and neither "." nor "..".
bool is_bare_name(std::string_view name);

// Replaces the file at `path` with `bytes`, as output_file.h says, so that
// Save writes a file the way every output does; a name "-" is a file of
// that name, not standard output.
Status replace_file(const std::string& path, std::span<const std::uint8_t> bytes, bool sync,
                    Fallback fallback = Fallback::kNone);

enum class Links { follow, refuse };

// Reads at most `limit` bytes from the front of the regular file at `path`.
// Fails when it cannot be opened or read, is not a regular file (a
// directory, a device, a pipe) or, with Links::refuse, is a symbolic link;
// the failure's message is the system's reason, empty for a file that
// opened but is no regular file.
Result<std::vector<std::uint8_t>> read_file_front(const std::string& path, std::size_t limit, Links links);

}  // namespace paint16
