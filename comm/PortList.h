#pragma once

#include <string>
#include <vector>

namespace zr {

struct SerialPortEntry {
    std::string device;            // /dev/ttyUSB0, COM3
    std::vector<std::string> byId; // /dev/serial/by-id names that point to it (Linux)
};

// The serial ports present, without opening any. Linux: ttyS ports with a
// UART behind them, every ttyUSB and ttyACM device, and whatever
// /dev/serial/by-id points to. Windows: the COM ports the system has
// registered.
std::vector<SerialPortEntry> ListSerialPorts();

// The folder of the device files: $ZR_DEV_DIR when set (a test's own tree),
// else /dev; empty on Windows, whose ports have no files.
std::string DeviceDir();

// The device to open for a port as the user names it: on Windows COM3 is
// \\.\COM3 (the only form that reaches COM10 and above); elsewhere the name
// is the device.
std::string PortDevicePath(const std::string& port);

// How a device is shown to people: on Windows \\.\COM12 is COM12, as the
// system's own dialogs name the port; elsewhere the device as it is.
std::string PortDisplayName(const std::string& device);

// The link in byIdDir (empty: DeviceDir()/serial/by-id) that points to the
// device now, or the device itself when it is such a link; empty when there
// is none (always on Windows, whose COM names stay with the port).
std::string StableSerialAlias(const std::string& device, const std::string& byIdDir = {});

// Whether the device's name is one the kernel hands out in the order
// adapters are found (ttyUSBn, ttyACMn), so that after a re-plug the same
// name may be another adapter.
bool IsEnumeratedDeviceName(const std::string& device);

// ListSerialPorts on the given roots (the device folder and the kernel's
// tty folder), so that a test can hand in a tree of its own. Windows lists
// its registered COM ports, which have no such folders, and takes no roots.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& devDir,
                                             const std::string& sysTtyDir);

} // namespace zr
