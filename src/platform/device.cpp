/*
 * Owns the single current device; device() dereferences it, so set_device must have run first.
 */
#include "platform/device.h"

#include <utility>

namespace paint16 {
namespace {
std::unique_ptr<Device> current;
}

void set_device(std::unique_ptr<Device> d) { current = std::move(d); }
Device& device() { return *current; }
bool has_device() { return current != nullptr; }

}  // namespace paint16
