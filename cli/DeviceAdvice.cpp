/*
 * Maps the reason a serial device failed to open to a hint that names the device. None gives an
 * empty text; Other, or any value no case matches, falls through to the system's text for
 * errnoValue.
 */
#include "DeviceAdvice.h"

namespace zrctl {

std::string DeviceOpenAdvice(const std::string& device, zr::SerialOpenError error, int errnoValue) {
    switch (error) {
    case zr::SerialOpenError::None: return {};
    case zr::SerialOpenError::PermissionDenied: return PermissionAdvice(device);
    case zr::SerialOpenError::NotFound: return device + " does not exist (zrctl ports lists the serial devices).";
    case zr::SerialOpenError::Busy: return device + " is in use by another program.";
    case zr::SerialOpenError::NotATerminal: return device + " is not a serial device.";
    case zr::SerialOpenError::Other: break;
    }
    return device + ": " + SystemErrorText(errnoValue);
}

}  // namespace zrctl
