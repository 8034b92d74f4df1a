#pragma once

#include <string>

namespace zrctl {

// How to reach the camera, as given on the command line.
struct ConnectionOptions {
    std::string device;                   // -p: a serial device
    std::string library;                  // -L: a Camera Link serial library
    int clPort = 0;                       // --cl-port: the board's serial port (serial index)
    bool listSimulatedCameraLink = false; // --sim-cl: list the simulated camera's library too
    bool simulated = false;               // --sim
    int baud = 9600;
    std::string serial;     // --serial: the camera with this serial number, found by a scan
    bool trace = false;     // the byte trace on stderr
    std::string logPath;    // --log: what happened, every byte with it, appended to this file
    std::string reportPath; // --report: one JSON line of the run appended to this file
    std::string station;
    // The serial number the camera must have: read right after the channel
    // opens, before the command sends anything else; another is a failure.
    std::string expectedSerial;

    bool IsGiven() const { return !device.empty() || !library.empty() || simulated; }
};

} // namespace zrctl
