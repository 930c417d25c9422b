// A session as a link carries it, before compression: the recording's reads
// as small deltas, and the pictures the session's Loads read as their
// files' bytes. docs/replay-and-files.md describes the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace paint16 {

// The version of the link format this program writes, and the one it reads.
inline constexpr std::uint8_t kLinkVersion = 1;
// A link's bounds. The payload is checked as it is decompressed; the reads
// and lines keep a small link from asking for a long replay.
inline constexpr std::size_t kMaxLinkPayload = std::size_t{16} << 20;  // bytes
inline constexpr std::uint64_t kMaxLinkReads = std::uint64_t{1} << 25;
inline constexpr std::uint64_t kMaxLinkLines = std::uint64_t{1} << 22;

// When a picture of a link is there for the replay.
inline constexpr std::uint64_t kLinkOpened = 0;     // opened at start-up, as PICTURE on the command line
inline constexpr std::uint64_t kLinkInFolder = 1;   // a file in the replay's directory from the start
// Otherwise kLinkBeforeRead + k: the file becomes these bytes just before
// the k-th picture read of the session (k from 1), as another tab's Save
// would make it.
inline constexpr std::uint64_t kLinkBeforeRead = 1;

struct LinkPicture {
  std::uint64_t when = kLinkInFolder;
  std::string file_name;             // a picture's file name (UTF-8), bare
  std::vector<std::uint8_t> bytes;   // the picture file's bytes, a pixel stream
};

struct LinkSession {
  std::vector<LinkPicture> pictures;
  std::string script;             // the reads as a replay script
  std::uint64_t reads = 0;        // the reads it holds: mouse, key, undo and redo
  std::uint64_t total_reads = 0;  // the reads of the whole link, past a limit too
};

// The payload for the replay script `script` (named `name` in messages)
// and `pictures`. Fails as a replay does for a bad script; shot lines are
// left out, counted in *shots.
Result<std::vector<std::uint8_t>> encode_link_payload(std::string_view script, const std::string& name,
                                                      const std::vector<LinkPicture>& pictures,
                                                      std::size_t* shots = nullptr);
// The same for the script file at `path`.
Result<std::vector<std::uint8_t>> encode_link_file(const std::string& path, const std::vector<LinkPicture>& pictures,
                                                   std::size_t* shots = nullptr);

// The session of a payload, its script cut after the first `read_limit`
// reads. Fails, saying what is wrong, for a payload that breaks the format
// or its bounds.
Result<LinkSession> decode_link_payload(std::span<const std::uint8_t> payload,
                                        std::uint64_t read_limit = kMaxLinkReads);

// Puts the pictures of a link in `directory`: those there from the start at
// once, the later ones as the session's picture reads come (through the
// picture store's fetch listener, which this sets). The picture opened at
// start-up is the caller's.
Status place_link_pictures(const std::vector<LinkPicture>& pictures, const std::string& directory);

}  // namespace paint16
