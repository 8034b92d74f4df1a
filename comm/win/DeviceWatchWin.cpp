#include "DeviceWatch.h"

#include <thread>

#include "PortList.h"
#include "platform/Conventions.h"

namespace zr {

// A COM port has no file: it is there while the system lists it.
DeviceNode LookAtDevice(const std::string& path) {
    DeviceNode node;
    const std::string wanted = platform::FilelessPortName(path);
    for (const zr::SerialPortEntry& port : zr::ListSerialPorts())
        if (platform::FilelessPortName(port.device) == wanted) {
            node.present = true;
            node.target = port.device;
        }
    return node;
}

struct DeviceWatch::Impl {
    std::chrono::steady_clock::time_point nextLook = std::chrono::steady_clock::now();
};

DeviceWatch::DeviceWatch(std::string) : m_impl(std::make_unique<Impl>()) {}

DeviceWatch::~DeviceWatch() = default;

// The port list is asked every 2 s.
bool DeviceWatch::Wait(std::chrono::milliseconds timeout) {
    const auto now = std::chrono::steady_clock::now();
    if (m_impl->nextLook > now + timeout) {
        std::this_thread::sleep_for(timeout);
        return false;
    }
    std::this_thread::sleep_until(m_impl->nextLook);
    m_impl->nextLook = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    return true;
}

} // namespace zr
