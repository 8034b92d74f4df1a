// The simulated camera on Linux: a thread answers the camera protocol on the
// master side of a pseudo-terminal; the camera link opens the slave like any
// serial device.
#include "SimulatedCamera.h"

#include <system_error>

#include "PtyCamera.h"

namespace zr {
namespace {

class PtySimulatedCamera : public SimulatedCamera {
public:
    Channel Reach(int baud) const override { return Channel::Serial(m_camera.DevicePath(), baud); }

private:
    zrsim::PtyCamera m_camera;
};

} // namespace

std::unique_ptr<SimulatedCamera> StartSimulatedCamera() {
    try {
        return std::make_unique<PtySimulatedCamera>();
    } catch (const std::system_error& e) {
        throw SimulatedCameraError(std::string("no pseudo-terminal for it: ") + e.what());
    }
}

} // namespace zr
