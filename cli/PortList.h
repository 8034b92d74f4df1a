#pragma once

#include <string>
#include <vector>

namespace zrctl {

struct SerialPortEntry {
    std::string device;             // /dev/ttyUSB0
    std::vector<std::string> byId;  // /dev/serial/by-id names that point to it
};

// The serial devices present: ttyS ports with a UART behind them, every
// ttyUSB and ttyACM device, and whatever /dev/serial/by-id points to. Reads
// only the directory trees and sysfs; no device is opened. The roots are
// parameters so that a test can hand in a tree of its own.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& devDir = "/dev",
                                             const std::string& sysTtyDir = "/sys/class/tty");

}  // namespace zrctl
