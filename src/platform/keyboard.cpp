/*
 * Forwards key reads to the current device, keeping no state itself.
 */
#include "platform/keyboard.h"

#include "platform/device.h"

namespace paint16 {

int read_key() { return device().read_key(); }

}  // namespace paint16
