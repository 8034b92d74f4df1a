#pragma once

#include <string>
#include <vector>

namespace zr {

// A process that has a device open or locked.
struct DeviceHolder {
    int pid = 0;
    std::string name; // the program's name as the system knows it; empty when unknown

    bool operator==(const DeviceHolder&) const = default;
};

// Where to look for the holders of a device. Tests hand in trees of their own.
struct DeviceHolderSources {
    std::string procRoot = "/proc"; // its locks file and each process's fd/
    std::vector<std::string> lockDirs = {"/var/lock", "/run/lock"}; // UUCP lock files LCK..name
};

// The processes that hold a device, by process id, each once. On Linux the
// lockers: from the kernel's lock table (flock and fcntl locks on the
// device's inode) and from UUCP lock files whose process still runs; when
// there are none, the processes this user may look into that have the device
// open. Empty when none can be found; always empty on Windows, which does
// not tell.
std::vector<DeviceHolder> FindDeviceHolders(const std::string& device,
                                            const DeviceHolderSources& sources = {});

// The UUCP lock files of the device whose process has ended. They keep
// nobody out and are left where they are; always empty on Windows.
std::vector<std::string> FindStaleLockFiles(const std::string& device,
                                            const DeviceHolderSources& sources = {});

// Whether process `pid` holds the other end of the pseudo-terminal `device`
// (its master side): the program that plays the far end of the line, a
// simulated camera, not one that uses the device. Always false on Windows.
bool HoldsFarEnd(int pid, const std::string& device, const std::string& procRoot = "/proc");

// "/dev/ttyUSB0 is in use by zr-vt300dlc (process 4711)." When no holder is
// known, says that plainly (HolderNotFoundText).
std::string DeviceBusyText(const std::string& device, const std::vector<DeviceHolder>& holders);

// The platform's words for a holder that could not be found.
std::string HolderNotFoundText();

} // namespace zr
