#pragma once

#include <memory>
#include <string>
#include <thread>

namespace zrsim {
class CameraModel;
class ProtocolEngine;
}  // namespace zrsim

namespace zrctl {

// The simulated camera inside this process: a thread answers the camera
// protocol on the master side of a pseudo-terminal, and the camera link
// opens the slave side like any serial device. The thread ends and the
// pseudo-terminal is closed when the object goes away.
class SimulatedCamera {
public:
    SimulatedCamera();  // throws std::runtime_error when no pseudo-terminal can be made
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    const std::string& DevicePath() const { return m_devicePath; }

private:
    void Serve();
    bool SendToHost(const uint8_t* bytes, std::size_t count);

    std::unique_ptr<zrsim::CameraModel> m_model;
    std::unique_ptr<zrsim::ProtocolEngine> m_engine;
    int m_master = -1;
    int m_slave = -1;  // held open so the master never sees a hang-up between opens
    int m_stop = -1;   // eventfd that ends the thread
    std::string m_devicePath;
    std::thread m_thread;
};

}  // namespace zrctl
