#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "CameraData.h"
#include "Channel.h"

namespace zrctl {

// How to reach the camera, as given on the command line.
struct ConnectionOptions {
    std::string device;                   // -p: a serial device
    std::string library;                  // -L: a Camera Link serial library
    int clPort = 0;                       // --cl-port: the board's serial port (serial index)
    bool listSimulatedCameraLink = false; // --sim-cl: list the simulated camera's library too
    bool simulated = false;               // --sim
    int baud = 9600;
    std::string serial;  // --serial: the camera with this serial number, found by a scan
    bool trace = false;  // the byte trace on stderr
    std::string logPath; // --log: the byte trace appended to this file
    std::string station;
    // The serial number the camera must have: read right after the channel
    // opens, before the command sends anything else; another is a failure.
    std::string expectedSerial;

    bool IsGiven() const { return !device.empty() || !library.empty() || simulated; }
};

// An open channel to the camera on a camera object, closed again (and the
// simulated camera stopped) when the session ends.
class CameraSession {
public:
    // Opens the channel. On failure the camera link's message has been shown
    // and a CliError (camera failure) carries the reason.
    CameraSession(CCameraData& camera, const ConnectionOptions& options);
    ~CameraSession();
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    CCameraData& Camera() { return m_camera; }

private:
    void Open(const ConnectionOptions& options);
    void CheckSerial(const std::string& expected);

    CCameraData& m_camera;
    std::shared_ptr<zr::SimulatedCamera> m_simulated;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_log{nullptr, &std::fclose};
};

} // namespace zrctl
