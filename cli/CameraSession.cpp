#include "CameraSession.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CameraIdentity.h"
#include "CameraLinkLibraries.h"
#include "CliError.h"
#include "Message.h"
#include "ParamTable.h"
#include "UserInterface.h"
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
    // A station's trace goes out line by line with the station's name.
    const bool traceLines = options.trace && HasThreadStderr();
    std::vector<std::FILE*> traceTo;
    if (options.trace && !traceLines)
        traceTo.push_back(stderr);
    if (m_log)
        traceTo.push_back(m_log.get());
    zr::WireObserver observer = traceTo.empty() ? nullptr : MakeTraceObserver(traceTo);
    if (traceLines)
        observer = [files = std::move(observer)](zr::WireDirection direction, const uint8_t* bytes,
                                                 std::size_t count,
                                                 std::chrono::system_clock::time_point when) {
            if (files)
                files(direction, bytes, count, when);
            WriteStderrLines(FormatTraceLine(direction, bytes, count, when));
        };
    if (observer)
        m_camera.SetWireObserver(std::move(observer));
    try {
        Open(options);
        if (!options.expectedSerial.empty())
            CheckSerial(options.expectedSerial);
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

void CameraSession::CheckSerial(const std::string& expected) {
    for (int row = PI_SERIAL_FIRST; row < PI_VERSION_FIRST; ++row) {
        if (zr::StopRequested(m_camera.UserInterface()))
            throw Interrupted();
        if (m_camera.UploadParam(row) < 0)
            throw CameraError("the serial number could not be read; nothing was sent");
    }
    const std::string serial = zr::IdentityOf(m_camera).serial;
    if (serial != expected)
        throw CameraError("the camera's serial number is " + serial + ", not " + expected +
                          "; nothing was sent to it");
}

} // namespace zrctl
