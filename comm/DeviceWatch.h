// Waiting for serial devices to come and go without asking for them over and
// over: the system tells when the device folders change.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace zr {

// A device file as it is now. Two looks at the same path that differ in
// anything but `present` mean another device took its place.
struct DeviceNode {
    bool present = false;   // the path leads to a device (a dangling link does not)
    std::string target;     // what a link points to, resolved
    std::uint64_t link = 0; // the link's own file (a link renamed into place is another)
    std::uint64_t rdev = 0; // the device number

    bool operator==(const DeviceNode&) const = default;
};

DeviceNode LookAtDevice(const std::string& path);

// Linux: inotify on DEVDIR, DEVDIR/serial and DEVDIR/serial/by-id, each
// watched from when it exists (by-id appears with the first USB serial
// adapter), again after it was removed and made anew. Windows: the port
// list is asked every 2 s.
class DeviceWatch {
public:
    explicit DeviceWatch(std::string devDir);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // Waits up to `timeout` for a change in the folders watched; true when
    // there was one (what changed is for the caller to look at).
    bool Wait(std::chrono::milliseconds timeout);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zr
