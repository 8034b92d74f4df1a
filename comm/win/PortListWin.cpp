// Serial ports on Windows: the COM ports in the registry's device map, which
// every serial driver fills in when its port appears. No port is opened.
#include "PortList.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace zr {
namespace {

// "COM12" -> 12; 0 when the name is not COM followed by digits.
unsigned ComNumber(const std::string& name) {
    // Accepts "COM" plus one to five digits; the upper bound also keeps n within an unsigned,
    // since at most 99999 is built.
    if (name.size() < 4 || name.size() > 8)
        return 0;
    // Case-insensitive, so "com3" gives 3 as well.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i])
            return 0;
    unsigned n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
        // For "COM12": n becomes 1, then 12. "COM0" yields 0 and so counts as no port.
        n = n * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return n;
}

} // namespace

std::vector<SerialPortEntry> ListSerialPorts(const std::string&, const std::string&) {
    return ListSerialPorts();
}

std::vector<SerialPortEntry> ListSerialPorts() {
    std::vector<SerialPortEntry> ports;
    HKEY key = nullptr;
    // Without this key, as when no serial driver has made a port, the list is empty.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name;
        char data[256];
        // One byte is kept back because REG_SZ data need not end in a terminator.
        DWORD dataSize = sizeof data - 1;
        DWORD type = 0;
        LONG r = RegEnumValueA(key, i, name, &nameSize, nullptr, &type,
                               reinterpret_cast<BYTE*>(data), &dataSize);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        // A failed or non-string value is skipped and enumeration goes on with the next index.
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        data[dataSize] = '\0';
        std::string port(data);
        if (ComNumber(port) != 0)
            ports.push_back({port, {}});
    }
    RegCloseKey(key);
    // Numeric order puts COM10 after COM2, where plain string order would put it before.
    std::sort(ports.begin(), ports.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
        return ComNumber(a.device) < ComNumber(b.device);
    });
    return ports;
}

std::string PortDevicePath(const std::string& port) {
    // "COM12" becomes "\\.\COM12", the device-namespace form that CreateFile needs for ports above
    // COM9.
    return ComNumber(port) != 0 ? "\\\\.\\" + port : port;
}

std::string PortDisplayName(const std::string& device) {
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    // Undoes PortDevicePath: "\\.\COM3" gives "COM3", and anything else comes back unchanged.
    if (device.starts_with(kDevicePrefix)) {
        std::string port = device.substr(kDevicePrefix.size());
        if (ComNumber(port) != 0)
            return port;
    }
    return device;
}

std::string DeviceDir() {
    return {};
}

std::string StableSerialAlias(const std::string&, const std::string&) {
    return {};
}

// COM names stay with their port.
bool IsEnumeratedDeviceName(const std::string&) {
    return false;
}

} // namespace zr
