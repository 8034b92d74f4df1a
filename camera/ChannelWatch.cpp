/*
 * Checks a camera object's channel after an exchange has failed. Opened records the channel and
 * the device path it opened on. Check reopens a channel that is lost or closed, reads only the
 * four serial-number rows, and compares them with the rows remembered for the last camera. The
 * rows live in the camera object's own value store (GetValue/SetValue by row index), so a failed
 * read can put back what was kept. RememberCamera copies the rows and their text into m_knownRows
 * and m_knownSerial. Reopen and Reopened go through OpenChannel with the options given at
 * construction.
 */
#include "ChannelWatch.h"

#include <utility>

#include "CameraData.h"
#include "CameraIdentity.h"
#include "PortList.h"

namespace zr {

ChannelWatch::ChannelWatch(CCameraData& camera, ChannelOpenOptions options)
    : m_camera(camera), m_options(std::move(options)) {}

// A Camera Link channel keeps an empty device path, so Reopen never takes its name for one the
// kernel hands out in order. Every other kind keeps opened.where, the path it was actually reached
// through.
void ChannelWatch::Opened(const ChannelOpenResult& opened) {
    m_channel = opened.channel;
    m_openedDevice =
        opened.channel.kind == Channel::Kind::CameraLink ? std::string() : opened.where;
}

// Collects the kept values of the four rows from PI_SERIAL_FIRST on, in order, so two arrays
// compare row by row with ==.
ChannelWatch::SerialRows ChannelWatch::KeptSerialRows() const {
    SerialRows rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = m_camera.GetValue(PI_SERIAL_FIRST + static_cast<int>(i), false);
    return rows;
}

// Writes saved values back into the same four rows; ReadSerialRows uses it only to undo a partial
// read.
void ChannelWatch::KeepSerialRows(const SerialRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_camera.SetValue(PI_SERIAL_FIRST + static_cast<int>(i), rows[i], false);
}

std::string ChannelWatch::SerialText() const {
    return IdentityOf(m_camera).serial;
}

// Returns true only when rows were remembered before and differ from these, so the first call
// always returns false. The rows and their text are replaced either way, so the next Check
// compares with this camera.
bool ChannelWatch::RememberCamera() {
    const SerialRows rows = KeptSerialRows();
    const bool other = m_knownRows && *m_knownRows != rows;
    m_knownRows = rows;
    m_knownSerial = SerialText();
    return other;
}

// Stays empty until RememberCamera has run, even though m_knownSerial starts as an empty string.
// This lets callers tell "no camera known" from a known camera whose serial text is empty.
std::optional<std::string> ChannelWatch::KnownSerial() const {
    if (!m_knownRows)
        return std::nullopt;
    return m_knownSerial;
}

// Reads the rows one at a time. The first negative result stops the loop and restores all four
// kept values, so a half-read camera never mixes its rows with the previous camera's before Check
// compares them.
bool ChannelWatch::ReadSerialRows() {
    const SerialRows before = KeptSerialRows();
    for (int row = PI_SERIAL_FIRST; row < PI_SERIAL_FIRST + static_cast<int>(before.size());
         ++row) {
        if (m_camera.ReadParam(row) < 0) {
            KeepSerialRows(before);
            return false;
        }
    }
    return true;
}

ChannelCheck ChannelWatch::Failure(std::string message) const {
    ChannelCheck check;
    check.outcome = ChannelCheck::Outcome::Failed;
    check.message = std::move(message);
    return check;
}

// Works on a copy, so m_channel keeps the name it was opened by. When that name is one the kernel
// hands out in order and a by-id alias was found, the reopen goes through the alias with comPort
// cleared. An adapter that came back under another name is then found, and whatever now holds the
// old name is not taken.
ChannelOpenResult ChannelWatch::Reopen() {
    Channel channel = m_channel;
    // A kernel name may be another adapter after a re-plug: the by-id link
    // found at the open names the adapter itself.
    if (channel.kind == Channel::Kind::Serial && !channel.stableAlias.empty() &&
        IsEnumeratedDeviceName(m_openedDevice)) {
        channel.device = channel.stableAlias;
        channel.comPort = 0;
    }
    m_camera.Close();
    return OpenChannel(m_camera, channel, m_options);
}

// Wraps Reopen for Check. On failure it sets check to Failed, with an empty message for
// BoardFailed, so that failure is not shown a second time.
bool ChannelWatch::Reopened(ChannelCheck& check) {
    const ChannelOpenResult result = Reopen();
    if (result.Opened())
        return true;
    // A board that did not open has said so through the port already.
    check = Failure(result.outcome == ChannelOpenResult::Outcome::BoardFailed ? std::string()
                                                                              : result.Message());
    return false;
}

// Steps: return Trusted with nothing sent when not in doubt; reopen if the device was lost or the
// channel is closed; read the serial rows; compare. SetInDoubt(false) is reached only after a good
// read, so every failure keeps the doubt and the next Check repeats the work.
ChannelCheck ChannelWatch::Check() {
    if (!m_camera.IsInDoubt())
        return {};
    ChannelCheck check;
    // A device that went away, or a channel that did not open (or reopen)
    // before: the user may have plugged it in since.
    const bool open = m_channel.kind == Channel::Kind::CameraLink ? m_camera.IsCameraLinkOpen()
                                                                  : m_camera.IsPortOpen();
    if ((m_camera.IsDeviceLost() || !open) && !Reopened(check))
        return check;
    bool read = ReadSerialRows();
    // Only Camera Link gets a second read after a reopen; a failed serial read is reported at once
    // with the camera's error text.
    if (!read && m_channel.kind == Channel::Kind::CameraLink) {
        if (!Reopened(check))
            return check;
        read = ReadSerialRows();
    }
    if (!read)
        return Failure(m_camera.GetErrorText());
    m_camera.SetInDoubt(false);
    if (!m_knownRows) {
        // Nothing to compare with; this camera is the one the next check
        // compares with.
        RememberCamera();
        check.outcome = ChannelCheck::Outcome::Unverified;
        return check;
    }
    // Equal rows give SameCamera; nothing is remembered again because nothing changed.
    if (KeptSerialRows() == *m_knownRows) {
        check.outcome = ChannelCheck::Outcome::SameCamera;
        return check;
    }
    // before is taken from m_knownSerial before RememberCamera overwrites it; now is the text of
    // the rows just read.
    check.outcome = ChannelCheck::Outcome::OtherCamera;
    check.before = m_knownSerial;
    check.now = SerialText();
    RememberCamera();
    return check;
}

} // namespace zr
