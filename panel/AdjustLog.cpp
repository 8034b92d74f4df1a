/*
 * Appends one CSV line per camera to an adjustment log, with CRLF line ends. A header line is
 * written first only when the file is empty. Each line then holds the local date and time from a
 * replaceable clock, the model name and serial number read from the camera's registers, and the
 * adjustment gain. When a write fails, the file is cut back to its former end and the user is
 * told; the returned Outcome reports whether the line was written and gives the model name.
 */
#include "AdjustLog.h"

#include <cstdint>
#include <cstdio>

#include "CameraInfo.h"
#include "ParamTable.h"
#include "platform/LocalTime.h"
#include "platform/LockedFile.h"

namespace zr {
namespace {

constexpr const char* kLineEnd = "\r\n";

// Only a backslash counts as a separator, so a path written with forward slashes comes back whole.
std::string BaseNameAfterBackslash(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

const std::string AdjustLog::kHeader = "\x93\xFA\x8E\x9E,"                             // date-time
                                       "\x8B\x40\x8E\xED\x96\xBC,"                     // model name
                                       "\x83\x56\x83\x8A\x83\x41\x83\x8B\x4E\x6F\x2E," // serial No.
                                       "\x95\x57\x8F\x80\x8A\xB4\x93\x78"; // standard sensitivity

AdjustLog::AdjustLog(std::string path) : m_path(std::move(path)), m_clock(platform::LocalNow) {}

void AdjustLog::SetClock(std::function<std::tm()> clock) {
    m_clock = std::move(clock);
}

std::string AdjustLog::FormatDateTime(const std::tm& t) {
    char buf[64];
    // Month and day are padded with spaces to two places, while hour and minute are not padded;
    // the trailing comma ends the date field.
    std::snprintf(buf, sizeof buf, "%4d.%2d.%2d %d:%d,", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min);
    return buf;
}

AdjustLog::Outcome
AdjustLog::Append(const Camera& camera, int serialDigits,
                  const std::function<void(const UserMessage&)>& showMessage) const {
    platform::LockedFile file(m_path);
    if (!file.IsOpen()) {
        std::string name = BaseNameAfterBackslash(m_path);
        showMessage({name + " is opend. Please close " + name, kCaption, MessageIcon::None});
        return {};
    }

    const std::int64_t end = file.End();
    std::string line;
    if (end == 0)
        line = kHeader + kLineEnd;
    line += FormatDateTime(m_clock());

    std::string model;
    // Reading stops at the first register AppendNameRegister rejects, so the registers after it
    // are not uploaded.
    for (int param = PI_MODEL_FIRST; param < PI_MODEL_FIRST + 8; ++param) {
        camera.uploadParam(param);
        if (!AppendNameRegister(model, camera.value(param)))
            break;
    }
    std::string serial;
    for (int param = PI_SERIAL_FIRST; param < PI_SERIAL_FIRST + 3; ++param) {
        camera.uploadParam(param);
        AppendSerialRegister(serial, camera.value(param));
    }
    // The fourth serial register is decoded apart from the other three, because its decoding
    // depends on the digit count.
    camera.uploadParam(PI_SERIAL_FIRST + 3);
    AppendLastSerialRegister(serial, camera.value(PI_SERIAL_FIRST + 3),
                             serialDigits == kEightDigits);
    line += model + "," + serial + ",";

    camera.uploadParam(PI_ADJUST_GAIN);
    line += std::to_string(camera.value(PI_ADJUST_GAIN)) + "," + kLineEnd;

    // The model name goes into the outcome even when the write fails.
    Outcome outcome{false, model};
    if (end < 0 || !file.WriteAt(line, end)) {
        const std::string why = file.ErrorText();
        // A negative end gives no known length to cut back to, so the file is truncated only when
        // end is at least zero.
        if (end >= 0)
            file.Truncate(end);
        showMessage({m_path + " cannot be written: " + why +
                         ".\nThe adjustment data of this camera are not logged.",
                     kCaption, MessageIcon::Error});
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace zr
