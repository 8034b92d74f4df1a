/*
 * Wraps a startup error's text in the fixed sentence shown to users.
 */
#include "SimulatedCamera.h"

namespace zr {

std::string NotStartedReason(const SimulatedCameraError& error) {
    // Example: an error "no pseudo-terminal for it: X" gives "the simulated camera could not be
    // started: no pseudo-terminal for it: X."
    return std::string("the simulated camera could not be started: ") + error.what() + ".";
}

} // namespace zr
