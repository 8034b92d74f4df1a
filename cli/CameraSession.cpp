#include "CameraSession.h"

#include "CameraIdentity.h"
#include "CameraLinkLibraries.h"
#include "CliError.h"
#include "Message.h"
#include "ParamTable.h"
#include "RunRecord.h"
#include "UserInterface.h"
#include "WireTrace.h"

namespace zrctl {

CameraSession::CameraSession(CCameraData& camera, const ConnectionOptions& options)
    : m_camera(camera) {
    RunRecord* record = CurrentRecord();
    if (record)
        record->Open(); // a log or report that takes no bytes stops the run here
    zr::WireObserver trace;
    if (options.trace && HasThreadStderr())
        // A station's trace goes out line by line with the station's name.
        trace = [](zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                   std::chrono::system_clock::time_point when) {
            WriteStderrLines(FormatTraceLine(direction, bytes, count, when));
        };
    else if (options.trace)
        trace = MakeTraceObserver(stderr);
    if (record && record->IsOpen())
        m_camera.SetWireObserver([trace, record](zr::WireDirection direction, const uint8_t* bytes,
                                                 std::size_t count,
                                                 std::chrono::system_clock::time_point when) {
            if (trace)
                trace(direction, bytes, count, when);
            record->Bytes(direction, bytes, count, when);
        });
    else if (trace)
        m_camera.SetWireObserver(trace);
    try {
        Open(options);
        if (record && record->IsOpen()) {
            if (!Identity().Ok())
                throw CameraError("");
            record->Identified(m_identity->identity);
            if (RunOutcome* outcome = CurrentOutcome())
                outcome->cameraSerial = m_identity->identity.serial;
        }
        if (!options.expectedSerial.empty())
            CheckSerial(options.expectedSerial);
    } catch (...) {
        m_camera.Close();
        m_camera.SetWireObserver(nullptr);
        throw;
    }
}

const zr::IdentityReading& CameraSession::Identity() {
    if (!m_identity)
        m_identity = zr::ReadCameraIdentity(m_camera, [this](int row) {
            if (zr::StopRequested(m_camera.UserInterface()))
                throw Interrupted();
            return m_camera.UploadParam(row);
        });
    return *m_identity;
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
    zr::ChannelOpenOptions open{"zrctl ports lists the serial devices"};
    if (!options.waitForZrctl)
        open.waitForZrctl = std::chrono::milliseconds(0);
    zr::ChannelOpenResult result = zr::OpenChannel(m_camera, channel, open);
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

// Only the serial number's rows are read, unless the whole identity has been
// read for the record already.
void CameraSession::CheckSerial(const std::string& expected) {
    if (!m_identity) {
        for (int row = PI_SERIAL_FIRST; row < PI_VERSION_FIRST; ++row) {
            if (zr::StopRequested(m_camera.UserInterface()))
                throw Interrupted();
            if (m_camera.UploadParam(row) < 0)
                throw CameraError("the serial number could not be read; nothing was sent");
        }
    }
    const std::string serial = zr::IdentityOf(m_camera).serial;
    if (RunOutcome* outcome = CurrentOutcome())
        outcome->cameraSerial = serial;
    if (serial != expected)
        throw CameraError("the camera's serial number is " + serial + ", not " + expected +
                          "; nothing was sent to it");
}

} // namespace zrctl
