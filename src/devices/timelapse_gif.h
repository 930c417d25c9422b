// A timelapse's frames as an animated GIF, written with giflib: the 16
// colours as its one palette, each frame only the rectangle it changed,
// looping for ever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "devices/timelapse_device.h"

namespace paint16 {

// Encodes the frames (the first of them the whole screen) in memory, in *gif.
Status encode_timelapse_gif(const std::vector<TimelapseFrame>& frames, std::vector<std::uint8_t>* gif);
// Writes them to `path` as output_file.h says.
Status write_timelapse_gif(const std::string& path, const std::vector<TimelapseFrame>& frames);

}  // namespace paint16
