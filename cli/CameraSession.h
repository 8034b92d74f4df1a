#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CameraData.h"
#include "CameraIdentity.h"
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
    std::string serial;     // --serial: the camera with this serial number, found by a scan
    bool trace = false;     // the byte trace on stderr
    std::string logPath;    // --log: what happened, every byte with it, appended to this file
    std::string reportPath; // --report: one JSON line of the run appended to this file
    std::string station;
    // The serial number the camera must have: read right after the channel
    // opens, before the command sends anything else; another is a failure.
    std::string expectedSerial;
    // A serial device another zrctl holds is waited for a little before it
    // is said to be in use (not by the keeper, whose round just ends busy).
    bool waitForZrctl = true;

    bool IsGiven() const { return !device.empty() || !library.empty() || simulated; }
};

// An open channel to the camera on a camera object, closed again (and the
// simulated camera stopped) when the session ends. With a record of the run
// (RunRecorded), the record is opened before the channel and the camera is
// identified for it first thing.
class CameraSession {
public:
    // Opens the channel. On failure the camera link's message has been shown
    // and a CliError (camera failure) carries the reason.
    CameraSession(CCameraData& camera, const ConnectionOptions& options);
    ~CameraSession();
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    CCameraData& Camera() { return m_camera; }
    // The camera's identification texts, read once in the session; a failed
    // read has shown its message. Ctrl+C or SIGTERM stop it between rows.
    const zr::IdentityReading& Identity();

private:
    void Open(const ConnectionOptions& options);
    void CheckSerial(const std::string& expected);

    CCameraData& m_camera;
    std::shared_ptr<zr::SimulatedCamera> m_simulated;
    std::optional<zr::IdentityReading> m_identity;
};

} // namespace zrctl
