// Whole-file reads and writes by bare name in the current directory, done
// so that a symbolic link is never written through and a failed write never
// damages the file that was there before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace paint16 {

// True for a name that refers to an entry of the current directory itself:
// not empty, no '/', and neither "." nor "..".
bool is_bare_name(std::string_view name);

enum class Fallback { kNone, kInPlace };

// Replaces the file at `path` with `bytes`: writes a new temporary file
// beside it and renames it over `path`, so a symbolic link there is
// replaced rather than followed, a hard link keeps the earlier content, and
// on any failure the earlier file is left as it was. An earlier regular
// file that may not be opened for writing is not replaced; otherwise the
// new one keeps its permissions. With Fallback::kInPlace, an earlier
// regular file that may be written where no temporary file can be made
// beside it (a directory the user may not write) is overwritten in place
// instead: not atomic, as a failure half way leaves it damaged. With `sync`
// the data is flushed to the disk before the rename. Returns false with a
// reason in *error.
bool replace_file(const std::string& path, std::span<const std::uint8_t> bytes, bool sync,
                  std::string* error, Fallback fallback = Fallback::kNone);

// Writes `bytes` over the file at `path`, or a new one, in a directory no
// one else may write, and cuts it to their length; a symbolic link there is
// not followed.
// Returns false with a reason in *error.
bool write_private_file(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error);

enum class Links { follow, refuse };

// Reads at most `limit` bytes from the front of the regular file at `path`.
// Empty when it cannot be opened or read, is not a regular file (a
// directory, a device, a pipe) or, with Links::refuse, is a symbolic link.
std::optional<std::vector<std::uint8_t>> read_file_front(const std::string& path, std::size_t limit,
                                                         Links links);

}  // namespace paint16
