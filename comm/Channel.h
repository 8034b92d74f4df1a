#pragma once

#include <chrono>
#include <memory>
#include <string>

class CCommPort;

namespace zr {

class SimulatedCamera;

// Where a camera is reached: a serial device, the serial port of a Camera
// Link board through the board maker's library, or the simulated camera.
struct Channel {
    enum class Kind { Serial, CameraLink, Simulated };

    Kind kind = Kind::Serial;

    // Serial: the device as chosen, a path (/dev/ttyUSB0) or a port name
    // (COM3); or COM n of the selection dialog (comPort 1..10), whose
    // device comes from the port-to-device map.
    std::string device;
    unsigned comPort = 0;
    int baud = 9600;
    // Serial, set when it opened: the /dev/serial/by-id link that pointed to
    // the device then, which names the same adapter after a re-plug gave it
    // another device name; empty when there is none.
    std::string stableAlias;

    // Camera Link: the serial library and the board's serial port.
    std::string library;
    int serialIndex = 0;

    static Channel Serial(std::string device, int baud);
    static Channel ComPort(unsigned port, int baud);
    static Channel CameraLink(std::string library, int serialIndex = 0);
    // The simulated camera: a serial device at `baud`, or its library.
    static Channel Simulated(int baud = 9600);
};

// How people and scripts name a channel: the device, "LIBRARY:PORT" for a
// Camera Link board's port, "sim" for the simulated camera.
std::string ChannelName(const Channel& channel);

struct ChannelOpenOptions {
    // Added in brackets to "... does not exist": how to find the right device.
    std::string notFoundHint;
    // Where the stable aliases of serial devices are (empty: the device
    // folder's serial/by-id).
    std::string serialByIdDir = {};
    // How long a serial device that zrctl holds (a run, or the keeper's
    // round) is waited for before it is said to be in use.
    std::chrono::milliseconds waitForZrctl{3000};
};

// What came of opening a channel. `reason` says what went wrong with which
// device or library: no such device, in use by which process, no permission
// and the group to join, a library that does not load. Each program shows
// it its own way after the status text.
struct ChannelOpenResult {
    enum class Outcome {
        Opened,
        PortFailed,      // the device or library did not open; `status` is stored on the port
        BoardFailed,     // the library loaded, but the board's serial port did not open
                         // ("Board Open Error" has been shown through the port's user
                         // interface, with `reason` when the port is in use); every
                         // exchange fails with `status`
        SimulatorFailed, // the simulated camera could not be started; nothing was opened
    };

    Outcome outcome = Outcome::Opened;
    Channel channel;        // as described, with the stable alias found at the open
    std::string where;      // the device or library opened, for messages
    int status = 0;         // the status code that stands for the failure
    std::string statusText; // its text, "ERROR - ..."
    std::string reason;
    // The simulated camera the channel reaches; it stops when this goes.
    std::shared_ptr<SimulatedCamera> simulated;

    bool Opened() const { return outcome == Outcome::Opened; }
    // The status text and the reason on the line after it.
    std::string Message() const;
};

// Opens the channel on the port object, which shows nothing itself (but the
// Camera Link board's own failure, see BoardFailed).
ChannelOpenResult OpenChannel(CCommPort& port, const Channel& channel,
                              const ChannelOpenOptions& options = {});

} // namespace zr
