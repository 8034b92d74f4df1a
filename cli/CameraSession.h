#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CameraData.h"
#include "CameraIdentity.h"
#include "Channel.h"
#include "ConnectionOptions.h"

namespace zr {
class SimulatedCamera;
}

namespace zrctl {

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
    // The channel to open; the simulated camera is started for it here.
    zr::Channel ChannelOf(const ConnectionOptions& options);
    void Open(const ConnectionOptions& options);
    void CheckSerial(const std::string& expected);

    CCameraData& m_camera;
    std::unique_ptr<zr::SimulatedCamera> m_simulated;
    std::optional<zr::IdentityReading> m_identity;
};

} // namespace zrctl
