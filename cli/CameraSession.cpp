#include "CameraSession.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "CliError.h"
#include "DeviceAdvice.h"
#include "InstalledLibraries.h"
#include "PortList.h"
#include "SimulatedCamera.h"
#include "WireTrace.h"

namespace zrctl {

CameraSession::CameraSession(CCameraData& camera, const ConnectionOptions& options)
    : m_camera(camera) {
    if (!options.logPath.empty()) {
        m_log.reset(std::fopen(options.logPath.c_str(), "a"));
        if (!m_log)
            throw FileError("cannot write the log " + options.logPath + ": " +
                            std::strerror(errno));
    }
    std::vector<std::FILE*> traceTo;
    if (options.trace)
        traceTo.push_back(stderr);
    if (m_log)
        traceTo.push_back(m_log.get());
    if (!traceTo.empty())
        m_camera.SetWireObserver(MakeTraceObserver(traceTo));
    try {
        if (options.simulated) {
            try {
                m_simulated = std::make_unique<SimulatedCamera>();
            } catch (const std::runtime_error& e) {
                throw CameraError(e.what());
            }
            if (!m_simulated->LibraryPath().empty())
                OpenLibrary(m_simulated->LibraryPath());
            else
                OpenDevice(m_simulated->DevicePath(), options.baud);
        } else if (!options.library.empty()) {
            OpenLibrary(ResolveLibrary(options.library));
        } else {
            OpenDevice(options.device, options.baud);
        }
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

void CameraSession::OpenDevice(const std::string& port, int baud) {
    std::string device = zr::PortDevicePath(port);
    if (m_camera.ConnectDevice(device, baud) < 0) {
        throw CameraError(zr::DeviceOpenAdvice(device, m_camera.LastOpenError(),
                                               m_camera.LastOpenErrno(),
                                               "zrctl ports lists the serial devices"));
    }
}

void CameraSession::OpenLibrary(const std::string& library) {
    if (m_camera.ConnectCameraLink(library) < 0) {
        std::string why = zr::DynamicLibrary::LastError();
        throw CameraError("cannot use " + library + (why.empty() ? "" : ": " + why));
    }
    // The board's own failure has been shown as "Board Open Error"; going on
    // would only fail every exchange with "Communication port not opened.".
    if (!m_camera.IsCameraLinkOpen())
        throw CameraError(library + ": the board's serial port did not open");
}

} // namespace zrctl
