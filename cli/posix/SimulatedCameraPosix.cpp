#include "SimulatedCamera.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include "PtyCamera.h"

namespace zrctl {

// A thread answers the camera protocol on the master side of a
// pseudo-terminal; the camera link opens the slave like any serial device.
class SimulatedCamera::Server : public zrsim::PtyCamera {};

SimulatedCamera::SimulatedCamera() {
    try {
        m_server = std::make_unique<Server>();
    } catch (const std::system_error& e) {
        throw std::runtime_error(std::string("simulated camera: ") + e.what());
    }
    m_devicePath = m_server->DevicePath();
}

SimulatedCamera::~SimulatedCamera() = default;

} // namespace zrctl
