// The simulated camera served on a pseudo-terminal from a thread of this
// process: the program under test opens DevicePath() like a serial port, and
// the thread answers what it writes through SerialCamera (SerialCamera.h),
// which also gives the camera's registers, faults, switches and record.
//
//   zrsim::PtyCamera camera;
//   link.OpenDevice(camera.DevicePath(), 9600, 8, 0, 0);
//   ...
//   camera.Commands();   // {"01FF8117000000", ...}
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "PtyPair.h"
#include "SerialCamera.h"

namespace zrsim {

class PtyCamera : public SerialCamera {
public:
    // Throws std::system_error when the pseudo-terminal cannot be set up.
    explicit PtyCamera(const Identity& identity = Identity{},
                       int factoryPolls = CameraModel::kDefaultFactoryPolls);
    ~PtyCamera(); // stops serving, even while the host leaves answers unread
    PtyCamera(const PtyCamera&) = delete;
    PtyCamera& operator=(const PtyCamera&) = delete;

    const std::string& DevicePath() const { return m_pty.SlavePath(); }

private:
    void Serve();
    bool SendToHost(const std::uint8_t* bytes, std::size_t count);

    PtyPair m_pty;
    int m_stop = -1; // eventfd that ends the thread
    std::thread m_thread;
};

} // namespace zrsim
