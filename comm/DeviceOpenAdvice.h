#pragma once

#include <string>

#include "SerialLine.h"

namespace zr {

// What to tell the user after a serial device failed to open, beyond the
// camera link's "ERROR - ..." text; empty when there is nothing to add.
// For a permission failure it names the group that owns the device; for a
// device in use, the programs that hold it (DeviceHolders.h).
// For a missing device it adds `notFoundHint` in brackets, where the caller
// can say how to find the right one.
std::string DeviceOpenAdvice(const std::string& device, SerialOpenError error, int errnoValue,
                             const std::string& notFoundHint = {});

} // namespace zr
