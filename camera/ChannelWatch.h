#pragma once

#include <array>
#include <optional>
#include <string>

#include "Channel.h"

class CCameraData;

namespace zr {

// What came of checking a channel in doubt before a camera operation.
struct ChannelCheck {
    enum class Outcome {
        Trusted,     // nothing was in doubt; nothing was sent
        SameCamera,  // the serial number read is the one read before
        Unverified,  // read, but no serial number was known to compare it with
        OtherCamera, // another camera answers: nothing may be written to it unasked
        Failed,      // the channel would not reopen, or the camera did not answer
    };

    Outcome outcome = Outcome::Trusted;
    std::string before; // serial numbers as people read them (OtherCamera)
    std::string now;
    // Failed: what to tell the user, once. Empty when the failure has been
    // shown already (a board that did not open says so itself).
    std::string message;

    // Whether the operation the user started may go on.
    bool GoesOn() const {
        return outcome == Outcome::Trusted || outcome == Outcome::SameCamera ||
               outcome == Outcome::Unverified;
    }
};

// Keeps a camera object's channel honest after a failed exchange (a cable
// pulled, an adapter re-plugged, a camera swapped or power-cycled): before
// anything else goes to a channel in doubt, Check reopens a device that went
// away, reads the serial-number rows and nothing else, and compares them with
// those of the camera read before. Nothing is written before that.
class ChannelWatch {
public:
    explicit ChannelWatch(CCameraData& camera, ChannelOpenOptions options = {});

    // The channel as it opened (OpenChannel's result, with the stable alias
    // found then); a simulated camera is reopened as the device or library
    // it was reached through.
    void Opened(const ChannelOpenResult& opened);
    const Channel& CurrentChannel() const { return m_channel; }

    // The camera's kept serial-number rows are its own now (after a read):
    // they are what later checks compare with. True when they are another
    // camera's than those remembered before (false when none were).
    bool RememberCamera();
    std::optional<std::string> KnownSerial() const;

    // Nothing but the serial-number rows travels; a device that went away
    // (or a channel that is not open) is reopened once first (through its by-id link when it was
    // opened by a name the kernel hands out in order, so a re-plug under another name is found and
    // another station's adapter never is). A Camera Link channel whose read fails is closed, opened
    // again once and read once more. A good read ends the doubt, and the camera read is the one
    // the next check compares with.
    ChannelCheck Check();

    // Closes the channel and opens it again, once, as Check does for a
    // device that went away (through the by-id link where Check would go).
    // Nothing travels, and the doubt stays: the caller reads the camera.
    ChannelOpenResult Reopen();

private:
    using SerialRows = std::array<int, 4>;

    SerialRows KeptSerialRows() const;
    void KeepSerialRows(const SerialRows& rows);
    // Reads rows 35..38; on failure the kept rows are as they were.
    bool ReadSerialRows();
    // Reopen; false with `check` set to the failure when it does not open.
    bool Reopened(ChannelCheck& check);
    ChannelCheck Failure(std::string message) const;
    std::string SerialText() const;

    CCameraData& m_camera;
    ChannelOpenOptions m_options;
    Channel m_channel;
    std::string m_openedDevice; // the serial device the channel opened
    std::optional<SerialRows> m_knownRows;
    std::string m_knownSerial;
};

} // namespace zr
