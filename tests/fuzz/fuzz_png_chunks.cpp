// Fuzzes the page's checks of a PNG against libpng's own: whatever damage
// they find, read_png refuses the file, with the same message, and a file
// read_png refuses for a CRC or the Adler-32 is one they find damaged. The
// ancillary chunks they take out change nothing libpng reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/work_dir.h"
#include "platform/png_chunks.h"
#include "platform/png_io.h"

namespace {

void write(const char* path, const std::vector<std::uint8_t>& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (!f) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

bool names_a_check(const std::string& message) {
  for (const std::string end : {": CRC error)", " chunk fails the CRC check)", "the Adler-32 check)"}) {
    if (message.size() >= end.size() && message.compare(message.size() - end.size(), end.size(), end) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  paint16::fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> bytes(kSignature, kSignature + sizeof kSignature);
  bytes.insert(bytes.end(), data, data + size);
  write("in.png", bytes);
  const paint16::Result<paint16::RgbImage> native = paint16::read_png("in.png");
  const paint16::PngDamage damage = paint16::check_png_chunks(&bytes, paint16::kMaxPngPixels);
  if (damage.kind != paint16::PngDamage::Kind::kNone) {
    if (native.ok()) std::abort();
    // Where the stream fails before the rows are in, libpng reads on and
    // may name a chunk after the image data whose CRC fails; the page names
    // the image data.
    const bool later_chunk = damage.kind == paint16::PngDamage::Kind::kAdler &&
                             native.message().ends_with(" chunk fails the CRC check)");
    if (native.message() != damage.refusal("in.png") && !later_chunk) std::abort();
    return 0;
  }
  if (!native.ok() && names_a_check(native.message())) std::abort();
  if (native.ok()) {
    write("kept.png", bytes);
    const paint16::Result<paint16::RgbImage> kept = paint16::read_png("kept.png");
    if (!kept.ok() || kept->pixels.size() != native->pixels.size()) std::abort();
    for (std::size_t i = 0; i < kept->pixels.size(); ++i) {
      const paint16::Rgb a = kept->pixels[i];
      const paint16::Rgb b = native->pixels[i];
      if (a.r != b.r || a.g != b.g || a.b != b.b) std::abort();
    }
  }
  return 0;
}
