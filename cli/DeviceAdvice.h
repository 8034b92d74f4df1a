#pragma once

#include <string>

#include "SerialLine.h"

namespace zrctl {

// What to tell the user after a serial device failed to open, beyond the
// camera link's "ERROR - ..." text; empty when there is nothing to add.
// For a permission failure it names the group that owns the device.
std::string DeviceOpenAdvice(const std::string& device, zr::SerialOpenError error, int errnoValue);

}  // namespace zrctl
