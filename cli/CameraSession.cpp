#include "CameraSession.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CameraLinkLibraries.h"
#include "CliError.h"
#include "WireTrace.h"

namespace zrctl {

CameraSession::CameraSession(CCameraData& camera, const ConnectionOptions& options)
    : m_camera(camera) {
    if (!options.logPath.empty()) {
        m_log.reset(std::fopen(options.logPath.c_str(), "a"));
        if (!m_log)
            throw FileError(options.logPath,
                            std::string("cannot write the log: ") + std::strerror(errno));
    }
    std::vector<std::FILE*> traceTo;
    if (options.trace)
        traceTo.push_back(stderr);
    if (m_log)
        traceTo.push_back(m_log.get());
    if (!traceTo.empty())
        m_camera.SetWireObserver(MakeTraceObserver(traceTo));
    try {
        Open(options);
    } catch (...) {
        m_camera.Close();
        m_camera.SetWireObserver(nullptr);
        throw;
    }
}

CameraSession::~CameraSession() {
    m_camera.Close();
    m_camera.SetWireObserver(nullptr);
    m_simulated.reset(); // after the camera let go of the device
}

void CameraSession::Open(const ConnectionOptions& options) {
    const zr::Channel channel =
        options.simulated ? zr::Channel::Simulated(options.baud)
        : !options.library.empty()
            ? zr::Channel::CameraLink(zr::FindCameraLinkLibrary(options.library), options.clPort)
            : zr::Channel::Serial(options.device, options.baud);
    zr::ChannelOpenResult result =
        zr::OpenChannel(m_camera, channel, {"zrctl ports lists the serial devices"});
    m_simulated = std::move(result.simulated);
    // The board's own failure has been shown as "Board Open Error"; going on
    // would only fail every exchange with "Communication port not opened.".
    if (result.outcome == zr::ChannelOpenResult::Outcome::PortFailed)
        m_camera.ShowCommError();
    // A port in use has been named with "Board Open Error" already.
    if (result.outcome == zr::ChannelOpenResult::Outcome::BoardFailed &&
        m_camera.CameraLinkInitResult() == zr::kCameraLinkPortInUse)
        throw CameraError("");
    if (!result.Opened())
        throw CameraError(result.reason);
}

} // namespace zrctl
