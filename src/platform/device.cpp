#include "platform/device.h"

#include <utility>

#include "base/session.h"

namespace paint16 {

void DeviceDeleter::operator()(Device* device) const { delete device; }

void set_device(std::unique_ptr<Device> d) { session.device.reset(d.release()); }
Device& device() { return *session.device; }
bool has_device() { return session.device != nullptr; }

}  // namespace paint16
