// Save and Load of a full picture beside their peers: one block write() of
// the same bytes to a file in the same directory for Save, one block read()
// of them for Load. Save writes to a name it already has (no prompt); Load
// draws its prompt box, with the work file under it, and takes the name
// typed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/layout.h"
#include "base/session.h"
#include "bench_support.h"
#include "menu/save_load.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "platform/zlib_check.h"
#include "devices/replay_device.h"
#include "io/pixel_stream.h"

namespace paint16 {
namespace {

constexpr char kPicture[] = "pic";
constexpr char kPeerFile[] = "peer";

// The striped canvas, in every colour, saved once under kPicture; the
// bytes of the picture file.
Bytes prepare_picture(benchmark::State& st) {
  bench::enter_scratch_directory();
  bench::draw_stripes(16);
  set_device(*ReplayDevice::from_text(""));
  mouse_reset();
  session.filename = kPicture;
  if (!save_picture()) st.SkipWithError("the picture could not be saved");
  return encode_rect(kPictureRect);
}

// One block write of `bytes` to kPeerFile; false when it fails.
bool block_write(const Bytes& bytes) {
  const int fd = ::open(kPeerFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && written;
}

// Target: a Save at most 2 times one block write of the same bytes (counter
// save_per_block_write, the two taken in turn in the same run).
void BM_SavePicture(benchmark::State& st) {
  using Clock = std::chrono::steady_clock;
  const Bytes bytes = prepare_picture(st);
  double save_s = 0, block_s = 0;
  for (auto _ : st) {
    const auto start = Clock::now();
    save();
    const auto saved = Clock::now();
    save_s += std::chrono::duration<double>(saved - start).count();
    st.PauseTiming();
    const auto block_start = Clock::now();
    if (!block_write(bytes)) st.SkipWithError("the block write failed");
    block_s += std::chrono::duration<double>(Clock::now() - block_start).count();
    st.ResumeTiming();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<long>(bytes.size()));
  st.counters["save_per_block_write"] = save_s / block_s;
  st.counters["target_save_per_block_write"] = 2;
}
// Each pass flushes 200 KB to the disk, so a short run is enough.
BENCHMARK(BM_SavePicture)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// The part of Save that is the program's own work: the canvas as a pixel stream.
void BM_EncodePicture(benchmark::State& st) {
  const Bytes bytes = prepare_picture(st);
  for (auto _ : st) benchmark::DoNotOptimize(encode_rect(kPictureRect));
  st.SetBytesProcessed(st.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_EncodePicture)->Unit(benchmark::kMicrosecond);

void BM_PeerBlockWrite(benchmark::State& st) {
  const Bytes bytes = prepare_picture(st);
  for (auto _ : st) {
    if (!block_write(bytes)) {
      st.SkipWithError("the block write failed");
      break;
    }
  }
  st.SetBytesProcessed(st.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_PeerBlockWrite)->Unit(benchmark::kMicrosecond);

// The same write made durable before it counts as done, as Save makes it.
void BM_PeerBlockWriteSynced(benchmark::State& st) {
  const Bytes bytes = prepare_picture(st);
  for (auto _ : st) {
    const int fd = ::open(kPeerFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0) {
      st.SkipWithError("the block write failed");
      break;
    }
  }
  st.SetBytesProcessed(st.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_PeerBlockWriteSynced)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

void BM_LoadPicture(benchmark::State& st) {
  const Bytes bytes = prepare_picture(st);
  const std::string keys = std::string("type ") + kPicture + "\nkey 13\n";
  for (auto _ : st) {
    st.PauseTiming();
    set_device(*ReplayDevice::from_text(keys));
    mouse_reset();
    st.ResumeTiming();
    load();
  }
  if (encode_rect(kPictureRect) != bytes) st.SkipWithError("Load drew another picture");
  st.SetBytesProcessed(st.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMicrosecond);

void BM_PeerBlockRead(benchmark::State& st) {
  const Bytes bytes = prepare_picture(st);
  std::vector<std::uint8_t> in(bytes.size());
  for (auto _ : st) {
    const int fd = ::open(kPicture, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::read(fd, in.data(), in.size()) != static_cast<ssize_t>(in.size()) || ::close(fd) != 0) {
      st.SkipWithError("the block read failed");
      break;
    }
    benchmark::DoNotOptimize(in.data());
  }
  st.SetBytesProcessed(st.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_PeerBlockRead)->Unit(benchmark::kMicrosecond);

// The page's check of a PNG's image data, which libpng makes natively: a
// 2048x2048 RGB photo's rows as zlib deflates them, against zlib's own
// inflate of them (BM_InflateImageDataZlib).
Bytes photo_rows() {
  Bytes rows(std::size_t{2048} * (3 * 2048 + 1));
  std::uint32_t noise = 1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    rows[i] = static_cast<std::uint8_t>((i % 6145) / 24 + (noise >> 28));
  }
  return rows;
}
Bytes deflated(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes z(size);
  compress2(z.data(), &size, data.data(), static_cast<uLong>(data.size()), 6);
  z.resize(size);
  return z;
}

void BM_CheckImageData(benchmark::State& st) {
  const Bytes rows = photo_rows();
  const Bytes z = deflated(rows);
  for (auto _ : st) {
    if (check_zlib_stream(z, rows.size(), rows.size()).end != ZlibCheck::End::kStreamEnd) {
      st.SkipWithError("the stream was not read to its end");
      break;
    }
  }
  st.SetBytesProcessed(st.iterations() * static_cast<long>(rows.size()));
}
BENCHMARK(BM_CheckImageData)->Unit(benchmark::kMillisecond);

void BM_InflateImageDataZlib(benchmark::State& st) {
  const Bytes rows = photo_rows();
  const Bytes z = deflated(rows);
  Bytes out(rows.size());
  for (auto _ : st) {
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, z.data(), static_cast<uLong>(z.size())) != Z_OK) {
      st.SkipWithError("zlib refused the stream");
      break;
    }
  }
  st.SetBytesProcessed(st.iterations() * static_cast<long>(rows.size()));
}
BENCHMARK(BM_InflateImageDataZlib)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace paint16
