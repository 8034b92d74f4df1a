// A camera object on a simulated camera's serial device, with the check of
// its channel, for the tests of a channel in doubt (the Linux core's and the
// Windows port's).
#pragma once

#include <string>

#include "CameraData.h"
#include "CameraModel.h"
#include "Channel.h"
#include "ChannelWatch.h"

namespace zrtest {

inline zrsim::Identity WithSerial(const std::string& serial) {
    zrsim::Identity identity;
    identity.serial = serial;
    return identity;
}

struct WatchedCamera {
    explicit WatchedCamera(const std::string& device) {
        opened = zr::OpenChannel(camera, zr::Channel::Serial(device, 9600));
        watch.Opened(opened);
    }
    // Reads the serial number, which later checks compare with.
    bool ReadSerial() {
        for (int row = PI_SERIAL_FIRST; row < PI_SERIAL_FIRST + 4; ++row)
            if (camera.ReadParam(row) < 0)
                return false;
        watch.RememberCamera();
        return true;
    }

    CCameraData camera;
    zr::ChannelOpenResult opened;
    zr::ChannelWatch watch{camera};
};

} // namespace zrtest
