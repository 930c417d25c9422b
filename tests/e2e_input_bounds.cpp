// Input without end or far too large, through the real program: it is
// refused with a message and status 2 at a documented bound, never read
// whole into memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/replay_run.h"

namespace paint16 {
namespace {

TEST(InputBoundsE2E, AScriptWithoutEndIsRefusedAtItsBounds) {
  // A line without end.
  std::string err;
  const std::string dir = test::make_temp_dir();
  EXPECT_EQ(test::run_paint16({"--replay", "/dev/zero", "--screenshot", "out.png"}, dir, &err), 2);
  EXPECT_EQ(err, "/dev/zero:1: the line is longer than 4096 bytes\n");

  // A stream of good lines without end, through a pipe.
  const std::string fifo = dir + "/stream";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto old_handler = signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    std::string lines;
    while (lines.size() < (1 << 16)) lines += "# a comment line that says nothing at all, again and again\n";
    while (write(fd, lines.data(), lines.size()) > 0) {
    }
    close(fd);
  });
  EXPECT_EQ(test::run_paint16({"--replay", "stream", "--screenshot", "out.png"}, dir, &err), 2);
  writer.join();
  signal(SIGPIPE, old_handler);
  EXPECT_EQ(err, "stream: the script is larger than 256 MiB\n");
  EXPECT_NE(access((dir + "/out.png").c_str(), F_OK), 0) << "nothing may run";
}

using Bytes = std::vector<std::uint8_t>;

void append_u32(Bytes* out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<std::uint8_t>(v >> shift));
}

void append_chunk(Bytes* png, const char* type, const Bytes& data) {
  append_u32(png, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png->insert(png->end(), body.begin(), body.end());
  append_u32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// An 8-bit RGB PNG of the given size. With `rows` all white, and the
// compressed stream goes on with more pixel data than the image holds and
// never ends: the file stops in the middle of it. Without, image data that
// is no compressed data at all.
Bytes white_png(std::uint32_t width, std::uint32_t height, bool rows) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  append_u32(&header, width);
  append_u32(&header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  append_chunk(&png, "IHDR", header);
  Bytes data(16, 0xff);
  if (rows) {
    Bytes raw;
    for (std::uint32_t y = 0; y < height; ++y) {
      raw.push_back(0);
      raw.insert(raw.end(), static_cast<std::size_t>(width) * 3, 255);
    }
    // Flushed but not ended, so that more of the stream may follow.
    z_stream z{};
    deflateInit(&z, 9);
    data.assign(deflateBound(&z, static_cast<uLong>(raw.size())) + 2000, 0);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = data.data();
    z.avail_out = static_cast<uInt>(data.size());
    deflate(&z, Z_SYNC_FLUSH);
    Bytes more(1000, 0);
    z.next_in = more.data();
    z.avail_in = static_cast<uInt>(more.size());
    deflate(&z, Z_SYNC_FLUSH);
    data.resize(z.total_out);
    deflateEnd(&z);
    append_chunk(&png, "IDAT", data);
    return png;
  }
  append_chunk(&png, "IDAT", data);
  append_chunk(&png, "IEND", {});
  return png;
}

TEST(InputBoundsE2E, ImportRefusesATooLargeImageFromTheHeaderAlone) {
  // Image data that cannot be decoded: the header is all that may be read.
  const std::string dir = test::make_temp_dir();
  for (const auto& [w, h] : {std::pair{4097u, 4096u}, {4096u, 4097u}, {100000u, 100000u}}) {
    test::write_file(dir + "/in.png", white_png(w, h, /*rows=*/false));
    std::string err;
    EXPECT_EQ(test::run_paint16({"--import", "in.png", "pic"}, dir, &err), 2);
    EXPECT_EQ(err, "paint16: in.png: the image is too large\n");
  }
  EXPECT_NE(access((dir + "/pic").c_str(), F_OK), 0);
}

TEST(InputBoundsE2E, ImportStopsReadingOnceThePixelsAreIn) {
  // After the rows the data goes on and the file ends without the end of
  // the data: a reader that looks past the rows finds the file cut short.
  // (By hand: 4 GB of compressed zeros after the rows, in a 4 MB file, take
  // no longer than the picture alone.)
  const std::string dir = test::make_temp_dir();
  test::write_file(dir + "/in.png", white_png(549, 359, /*rows=*/true));
  std::string err;
  EXPECT_EQ(test::run_paint16({"--import", "in.png", "pic"}, dir, &err), 0) << err;
  const Bytes pic = test::read_file(dir + "/pic");
  EXPECT_EQ(pic.size(), 197091u);
  EXPECT_EQ(std::count(pic.begin(), pic.end(), 15), 197091) << dir;
}

}  // namespace
}  // namespace paint16
