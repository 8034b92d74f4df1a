#pragma once

#include <memory>
#include <string>

namespace zrctl {

// The simulated camera built into zrctl, running as long as the object
// lives. The camera link reaches it either as a serial device (Linux: a
// thread answers on the master side of a pseudo-terminal and DevicePath is
// its slave) or as a Camera Link serial library (Windows: the simulated
// camera's clsersim.dll that comes with zrctl.exe, LibraryPath).
class SimulatedCamera {
public:
    SimulatedCamera(); // throws std::runtime_error when the camera cannot be set up
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    // Exactly one of the two is non-empty.
    const std::string& DevicePath() const { return m_devicePath; }
    const std::string& LibraryPath() const { return m_libraryPath; }

private:
    class Server; // the platform's part
    std::unique_ptr<Server> m_server;
    std::string m_devicePath;
    std::string m_libraryPath;
};

} // namespace zrctl
