// Fuzzes --import: an image file of fuzzed bytes (PNG or any other kind it
// reads) turned into a picture file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "menu/png_exchange.h"
#include "platform/image_header.h"
#include "fuzz/work_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  paint16::fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Images of over a million pixels are left out: they import correctly but
  // take seconds under the sanitizers, and smaller ones take the same paths.
  const std::vector<std::uint8_t> bytes(data, data + size);
  if (const auto declared = paint16::image_size(bytes);
      declared && declared->height > 0 && declared->width > (1 << 20) / declared->height) {
    return 0;
  }
  FILE* f = std::fopen("in.png", "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::remove("pic");
  const paint16::Status imported = paint16::import_picture_png("in.png", "pic", /*dither=*/false);
  if (!imported) {
    if (imported.message().empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // An imported picture is a whole picture file that exports again.
  if (!paint16::export_picture_png("pic", "out.png")) std::abort();
  return 0;
}
