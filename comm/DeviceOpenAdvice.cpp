/*
 * Turns a serial open failure into advice for the user, picked by the kind of failure.
 */
#include "DeviceOpenAdvice.h"

#include "DeviceHolders.h"
#include "platform/DeviceAdvice.h"

namespace zr {

std::string DeviceOpenAdvice(const std::string& device, SerialOpenError error, int errnoValue,
                             const std::string& notFoundHint) {
    switch (error) {
    case SerialOpenError::None:
        return {};
    case SerialOpenError::PermissionDenied:
        return platform::PermissionAdvice(device);
    case SerialOpenError::NotFound:
        return device + " does not exist" +
               (notFoundHint.empty() ? "" : " (" + notFoundHint + ")") + ".";
    case SerialOpenError::Busy:
        // The holders are looked up now, when the message is built, not at the moment the open
        // failed.
        return DeviceBusyText(device, FindDeviceHolders(device));
    case SerialOpenError::NotATerminal:
        return device + " is not a serial device.";
    case SerialOpenError::Other:
        break;
    }
    // Unclassified failures, and any value the switch does not list, fall through to the system's
    // text for the errno.
    return device + ": " + platform::SystemErrorText(errnoValue);
}

} // namespace zr
