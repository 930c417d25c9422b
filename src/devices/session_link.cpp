#include "devices/session_link.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "base/layout.h"
#include "base/state.h"
#include "devices/replay_device.h"
#include "platform/file_name.h"
#include "platform/graphics.h"
#include "platform/output_file.h"
#include "platform/picture_store.h"

namespace paint16 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A command's first byte. A mouse line's buttons are its low two bits, and
// its position follows as the change from the line before (from 0, 0 at
// first); a line of more than one read has its count after that.
constexpr std::uint8_t kMouseOnce = 0;   // ..3
constexpr std::uint8_t kMouseCount = 4;  // ..7
constexpr std::uint8_t kKey = 8;         // then the code
constexpr std::uint8_t kUndo = 9;
constexpr std::uint8_t kRedo = 10;
// The most common line, a pointer moving a little with the buttons up or
// the left one down, in one byte: kNear + buttons * 81 + (dx + 4) * 9 + (dy + 4).
constexpr std::uint8_t kNear = 16;  // ..177
constexpr int kNearReach = 4;
constexpr int kNearSide = 2 * kNearReach + 1;
constexpr int kNearEnd = kNear + 2 * kNearSide * kNearSide;

// The longest file name a picture name of kNameCapacity Latin-1 characters takes in UTF-8.
constexpr std::size_t kMaxFileName = 2 * kNameCapacity;
constexpr std::size_t kMaxPictureBytes = kPicturePixels * 2;

void put_varint(Bytes* out, std::uint64_t v) {
  while (v >= 0x80) {
    out->push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out->push_back(static_cast<std::uint8_t>(v));
}

// A small change either way in a byte: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
std::uint64_t zigzag(int v) { return v >= 0 ? std::uint64_t(v) * 2 : std::uint64_t(-v) * 2 - 1; }
int unzigzag(std::uint64_t v) { return (v & 1) != 0 ? -static_cast<int>((v + 1) / 2) : static_cast<int>(v / 2); }

// Why a file name cannot be a picture's in a link, or empty when it can.
std::string name_problem(std::string_view file) {
  if (file.empty() || file.size() > kMaxFileName || file == "." || file == ".." ||
      file.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    return "a picture's name is not a bare name of at most " + std::to_string(kNameCapacity) + " characters";
  }
  const std::optional<std::string> name = name_for_file(file);
  if (!name || name->size() > kNameCapacity) return "a picture's name is longer than " + std::to_string(kNameCapacity) + " characters";
  return "";
}

// The pictures, each one whose bytes an earlier one has already given as
// a reference to it.
Status put_pictures(Bytes* out, const std::vector<LinkPicture>& pictures) {
  put_varint(out, pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const LinkPicture& p = pictures[i];
    if (const std::string problem = name_problem(p.file_name); !problem.empty()) return fail(problem);
    if (p.bytes.size() > kMaxPictureBytes) return fail(p.file_name + " is larger than any picture file");
    put_varint(out, p.when);
    out->push_back(static_cast<std::uint8_t>(p.file_name.size()));
    out->insert(out->end(), p.file_name.begin(), p.file_name.end());
    std::size_t same = i;
    for (std::size_t j = 0; j < i && same == i; ++j) {
      if (pictures[j].bytes == p.bytes) same = j;
    }
    if (same < i) {
      put_varint(out, std::uint64_t(same) * 2 + 1);
    } else {
      put_varint(out, std::uint64_t(p.bytes.size()) * 2);
      out->insert(out->end(), p.bytes.begin(), p.bytes.end());
    }
  }
  return done();
}

// Turns the commands of a script, in order, into the payload's commands.
class CommandWriter {
 public:
  explicit CommandWriter(Bytes* out) : out_(out) {}

  void operator()(const ScriptCommand& c) {
    switch (c.kind) {
      case ScriptCommand::Kind::kMouse: {
        const int dx = c.mouse.x - last_.x;
        const int dy = c.mouse.y - last_.y;
        last_ = c.mouse;
        if (c.count == 1 && c.mouse.buttons <= 1 && std::abs(dx) <= kNearReach && std::abs(dy) <= kNearReach) {
          out_->push_back(static_cast<std::uint8_t>(kNear + (c.mouse.buttons * kNearSide + dx + kNearReach) * kNearSide +
                                                    dy + kNearReach));
          break;
        }
        out_->push_back(static_cast<std::uint8_t>((c.count > 1 ? kMouseCount : kMouseOnce) + c.mouse.buttons));
        put_varint(out_, zigzag(dx));
        put_varint(out_, zigzag(dy));
        if (c.count > 1) put_varint(out_, static_cast<std::uint64_t>(c.count));
        break;
      }
      case ScriptCommand::Kind::kKeys:
        for (const char code : c.keys) out_->insert(out_->end(), {kKey, static_cast<std::uint8_t>(code)});
        break;
      case ScriptCommand::Kind::kUndo:
        out_->push_back(kUndo);
        break;
      case ScriptCommand::Kind::kRedo:
        out_->push_back(kRedo);
        break;
      case ScriptCommand::Kind::kShot:
        ++shots_;
        break;
    }
  }

  std::size_t shots() const { return shots_; }

 private:
  Bytes* out_;
  MouseSample last_;
  std::size_t shots_ = 0;
};

// Reads the payload's fields from the front, each within its bounds.
class PayloadReader {
 public:
  explicit PayloadReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool at_end() const { return at_ == bytes_.size(); }
  std::size_t offset() const { return at_; }

  bool byte(std::uint8_t* v) {
    if (at_end()) return false;
    *v = bytes_[at_++];
    return true;
  }
  // An unsigned LEB128 number of at most 64 bits.
  bool varint(std::uint64_t* v) {
    *v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!byte(&b)) return false;
      *v |= std::uint64_t(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool take(std::size_t n, std::span<const std::uint8_t>* out) {
    if (bytes_.size() - at_ < n) return false;
    *out = bytes_.subspan(at_, n);
    at_ += n;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

Failure damaged(const PayloadReader& in, const std::string& what) {
  return fail("the link is damaged: " + what + " (at byte " + std::to_string(in.offset()) + " of its contents)");
}

Status read_pictures(PayloadReader& in, std::vector<LinkPicture>* pictures) {
  std::uint64_t count = 0;
  if (!in.varint(&count)) return damaged(in, "it ends in its list of pictures");
  for (std::uint64_t i = 0; i < count; ++i) {
    LinkPicture p;
    std::uint8_t name_size = 0;
    std::uint64_t size = 0;
    std::span<const std::uint8_t> name;
    if (!in.varint(&p.when) || !in.byte(&name_size) || !in.take(name_size, &name) || !in.varint(&size)) {
      return damaged(in, "it ends in picture " + std::to_string(i + 1));
    }
    if (p.when > kLinkBeforeRead + kMaxLinkReads) return damaged(in, "a picture is due after the last read");
    p.file_name.assign(name.begin(), name.end());
    if (const std::string problem = name_problem(p.file_name); !problem.empty()) return damaged(in, problem);
    if ((size & 1) != 0) {
      const std::uint64_t same = size / 2;
      if (same >= pictures->size()) return damaged(in, "a picture refers to one after it");
      p.bytes = (*pictures)[same].bytes;
    } else {
      std::span<const std::uint8_t> bytes;
      if (size / 2 > kMaxPictureBytes) return damaged(in, "a picture is larger than any picture file");
      if (!in.take(size / 2, &bytes)) return damaged(in, "it ends in picture " + std::to_string(i + 1));
      p.bytes.assign(bytes.begin(), bytes.end());
    }
    pictures->push_back(std::move(p));
  }
  return done();
}

// "mouse X Y BUTTONS [COUNT]" for `reads` reads of `at`.
void mouse_line(std::string* out, const MouseSample& at, std::uint64_t reads) {
  *out += "mouse " + std::to_string(at.x) + ' ' + std::to_string(at.y) + ' ' + std::to_string(at.buttons);
  if (reads > 1) *out += ' ' + std::to_string(reads);
  *out += '\n';
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_link_payload(std::string_view script, const std::string& name,
                                                      const std::vector<LinkPicture>& pictures, std::size_t* shots) {
  Bytes out;
  if (Status put = put_pictures(&out, pictures); !put) return put.failure();
  CommandWriter writer(&out);
  const auto parsed = ReplayDevice::from_text(script, name, "", std::ref(writer));
  if (!parsed) return fail(parsed.message());
  if (shots != nullptr) *shots = writer.shots();
  if (out.size() > kMaxLinkPayload) return fail(name + " is too long for a link");
  return out;
}

Result<std::vector<std::uint8_t>> encode_link_file(const std::string& path, const std::vector<LinkPicture>& pictures,
                                                   std::size_t* shots) {
  Bytes out;
  if (Status put = put_pictures(&out, pictures); !put) return put.failure();
  CommandWriter writer(&out);
  const auto parsed = ReplayDevice::from_file(path, "", std::ref(writer));
  if (!parsed) return fail(parsed.message());
  if (shots != nullptr) *shots = writer.shots();
  if (out.size() > kMaxLinkPayload) return fail(path + " is too long for a link");
  return out;
}

Result<LinkSession> decode_link_payload(std::span<const std::uint8_t> payload, std::uint64_t read_limit) {
  if (payload.size() > kMaxLinkPayload) return fail("the link holds more than " + std::to_string(kMaxLinkPayload >> 20) + " MiB");
  PayloadReader in(payload);
  LinkSession session;
  if (Status read = read_pictures(in, &session.pictures); !read) return read.failure();
  MouseSample at;
  std::uint64_t lines = 0;
  std::string& text = session.script;
  // Appends a line of `reads` reads; the script stops at read_limit, within a mouse line of many reads.
  const auto keep = [&](std::string_view line, std::uint64_t reads, bool mouse) {
    session.total_reads += reads;
    if (session.reads >= read_limit) return;
    if (session.reads + reads <= read_limit) {
      text += line;
      session.reads += reads;
      return;
    }
    if (mouse) mouse_line(&text, at, read_limit - session.reads);
    session.reads = read_limit;
  };
  while (!in.at_end()) {
    std::uint8_t tag = 0;
    (void)in.byte(&tag);
    if (++lines > kMaxLinkLines) return damaged(in, "it holds more than " + std::to_string(kMaxLinkLines) + " lines");
    std::uint64_t reads = 1;
    const bool near = tag >= kNear && tag < kNearEnd;
    const bool mouse = tag <= kMouseCount + 3 || near;
    if (near) {
      const int cell = tag - kNear;
      at.buttons = cell / (kNearSide * kNearSide);
      at.x += cell / kNearSide % kNearSide - kNearReach;
      at.y += cell % kNearSide - kNearReach;
    } else if (mouse) {
      std::uint64_t dx = 0, dy = 0;
      if (!in.varint(&dx) || !in.varint(&dy) || (tag >= kMouseCount && !in.varint(&reads))) {
        return damaged(in, "it ends in a mouse line");
      }
      // Beyond the screen either way is off it too, and the sum cannot overflow.
      if (dx > 2 * kScreenWidth || dy > 2 * kScreenHeight) return damaged(in, "a mouse line is off the screen");
      at.x += unzigzag(dx);
      at.y += unzigzag(dy);
      at.buttons = tag & 3;
    }
    if (mouse) {
      if (at.x < 0 || at.x >= kScreenWidth || at.y < 0 || at.y >= kScreenHeight) {
        return damaged(in, "a mouse line is off the screen");
      }
      if (tag >= kMouseCount && !near && (reads < 2 || reads > static_cast<std::uint64_t>(kMaxMouseCount))) {
        return damaged(in, "a mouse line's count is out of range");
      }
    } else if (tag != kKey && tag != kUndo && tag != kRedo) {
      return damaged(in, "a line of an unknown kind " + std::to_string(tag));
    }
    if (session.total_reads + reads > kMaxLinkReads) {
      return damaged(in, "it holds more than " + std::to_string(kMaxLinkReads) + " reads");
    }
    if (mouse) {
      std::string line;
      mouse_line(&line, at, reads);
      keep(line, reads, true);
    } else if (tag == kKey) {
      std::uint8_t code = 0;
      if (!in.byte(&code)) return damaged(in, "it ends in a key line");
      keep("key " + std::to_string(code) + "\n", 1, false);
    } else {
      keep(tag == kUndo ? "undo\n" : "redo\n", 1, false);
    }
  }
  return session;
}

Status place_link_pictures(const std::vector<LinkPicture>& pictures, const std::string& directory) {
  auto later = std::make_shared<std::vector<LinkPicture>>();
  for (const LinkPicture& p : pictures) {
    if (p.when == kLinkInFolder) {
      if (Status put = write_output_file(directory + "/" + p.file_name, p.bytes, /*sync=*/false); !put) return put;
    } else if (p.when != kLinkOpened) {
      later->push_back(p);
    }
  }
  // The k-th picture read finds what the sharer's did, whatever the session saved before it.
  set_picture_listener([later, directory, reads = std::uint64_t{0}](PictureAccess access, const std::string&) mutable {
    if (access != PictureAccess::kFetched) return;
    ++reads;
    for (const LinkPicture& p : *later) {
      if (p.when == kLinkBeforeRead + reads) (void)write_output_file(directory + "/" + p.file_name, p.bytes, false);
    }
  });
  return done();
}

}  // namespace paint16
