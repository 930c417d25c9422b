// The graphics layer: a BGI-style library over a 640x480 framebuffer of
// palette indices. Every pixel the program shows goes through here; the
// devices only read the framebuffer to present it or to write a screenshot.
// The rest of the program includes this header; each part of the library
// has a file pair of its own.
#pragma once

#include "platform/fills.h"
#include "platform/framebuffer.h"
#include "platform/pixel_blocks.h"
#include "platform/shapes.h"
#include "platform/text.h"
