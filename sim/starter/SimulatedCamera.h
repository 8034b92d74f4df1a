#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "Channel.h"

namespace zr {

// The simulated camera, running as long as the object lives. On Linux it is
// served on a pseudo-terminal from a thread of this process and reached as
// a serial device; on Windows, which has no pseudo-terminals, it is its
// Camera Link serial library clsersim.dll, which comes beside the program.
class SimulatedCamera {
public:
    virtual ~SimulatedCamera() = default;
    // The channel that reaches it: Serial (at the given baud) or CameraLink.
    virtual Channel Reach(int baud = 9600) const = 0;
};

// Why the simulated camera could not be started.
class SimulatedCameraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one way every program starts the simulated camera; the program opens
// the channel it reaches (Reach) and stops it after closing that channel.
std::unique_ptr<SimulatedCamera> StartSimulatedCamera();

// "the simulated camera could not be started: WHY.", as zrctl and the Python
// module say it.
std::string NotStartedReason(const SimulatedCameraError& error);

} // namespace zr
