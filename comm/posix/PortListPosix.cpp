/*
 * Finds Linux serial ports by scanning a device folder for ttyS, ttyUSB and ttyACM nodes, keeping
 * ttyS only when the kernel's tty folder shows hardware, and by resolving each link in
 * serial/by-id to the device it names. Both passes fill one map keyed by device path, so a device
 * found both ways is one entry carrying its links, and the result is sorted in natural order.
 * PortDevicePath and PortDisplayName return their argument unchanged; StableSerialAlias searches
 * by-id for a link reaching the same device.
 */
#include "PortList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string_view>

namespace zr {
namespace {

namespace fs = std::filesystem;

bool IsSerialName(const std::string& name) {
    // Whole-name match: ttyUSB0 passes; ttyUSB alone or ttyS0.lock does not.
    static const std::regex pattern("tty(S|USB|ACM)[0-9]+");
    return std::regex_match(name, pattern);
}

// A ttyS node exists for every possible 8250 port; only those with a UART
// type other than 0 ("unknown") have hardware behind them.
bool HasHardware(const fs::path& sysTty, const std::string& name) {
    // Only ttyS names are checked; every ttyUSB and ttyACM node is kept.
    if (name.rfind("ttyS", 0) != 0)
        return true;
    std::ifstream type(sysTty / name / "type");
    int value = 0;
    // A readable type decides; without one, a device entry in the tty's folder counts as hardware.
    if (type >> value)
        return value != 0;
    std::error_code ec;
    return fs::exists(sysTty / name / "device", ec);
}

// Natural order: ttyS2 before ttyS10.
bool DeviceLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        // digits is where the trailing number starts: ttyS10 splits into ("ttyS", 10), a name
        // without trailing digits into (name, 0), so pairs compare prefix first, then number.
        auto digits = s.find_last_not_of("0123456789") + 1;
        return std::pair<std::string, unsigned long>(
            s.substr(0, digits), digits < s.size() ? std::stoul(s.substr(digits)) : 0);
    };
    return split(a) < split(b);
}

// The same file, or the same character device reached through another node
// (std::filesystem::equivalent does not compare devices).
bool SameDevice(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // A path that cannot be stat-ed matches nothing.
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0)
        return false;
    if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode))
        return sa.st_rdev == sb.st_rdev;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

std::string DeviceDir() {
    const char* dir = std::getenv("ZR_DEV_DIR");
    // An empty ZR_DEV_DIR counts as unset.
    return dir && *dir ? std::string(dir) : std::string("/dev");
}

std::vector<SerialPortEntry> ListSerialPorts() {
    return ListSerialPorts(DeviceDir(), "/sys/class/tty");
}

bool IsEnumeratedDeviceName(const std::string& device) {
    const std::string name = fs::path(device).filename().string();
    for (const std::string_view prefix : {"ttyUSB", "ttyACM"}) {
        // At least one digit after the prefix, and nothing else: ttyUSB or ttyUSB0a is not
        // enumerated. Only the file name counts, not the folder.
        if (name.size() > prefix.size() && name.starts_with(prefix) &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

std::string PortDevicePath(const std::string& port) {
    return port;
}

std::string PortDisplayName(const std::string& device) {
    return device;
}

std::string StableSerialAlias(const std::string& device, const std::string& byIdDir) {
    std::error_code ec;
    const fs::path byId =
        byIdDir.empty() ? fs::path(DeviceDir()) / "serial" / "by-id" : fs::path(byIdDir);
    // A device that is itself a link in the by-id folder is its own alias; the folder comparison
    // is by text, so a differently spelled path goes on to the search.
    if (fs::path(device).parent_path() == byId && fs::is_symlink(device, ec))
        return device;
    std::vector<std::string> aliases;
    // Any error, a missing folder included, ends the loop through ec and gives an empty answer.
    for (const auto& entry : fs::directory_iterator(byId, ec)) {
        std::error_code linkEc;
        if (entry.is_symlink(linkEc) && SameDevice(entry.path().string(), device))
            aliases.push_back(entry.path().string());
    }
    // Should several links point to it, the first in name order is kept, so
    // the answer does not depend on the folder's order.
    std::sort(aliases.begin(), aliases.end());
    return aliases.empty() ? std::string() : aliases.front();
}

std::vector<SerialPortEntry> ListSerialPorts(const std::string& devDir,
                                             const std::string& sysTtyDir) {
    std::map<std::string, SerialPortEntry> found; // by device path
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(devDir, ec)) {
        std::string name = entry.path().filename().string();
        if (IsSerialName(name) && HasHardware(sysTtyDir, name))
            found[entry.path().string()].device = entry.path().string();
    }
    fs::path byIdDir = fs::path(devDir) / "serial" / "by-id";
    for (const auto& entry : fs::directory_iterator(byIdDir, ec)) {
        std::error_code linkEc;
        fs::path target = fs::read_symlink(entry.path(), linkEc);
        if (linkEc)
            continue;
        // A relative target such as ../../ttyUSB0 is taken from the by-id folder and normalized,
        // so that with a plain devDir such as /dev it meets the key of the first pass.
        if (target.is_relative())
            target = byIdDir / target;
        target = target.lexically_normal();
        if (!fs::exists(target, linkEc))
            continue; // a stale link of a device that has gone
        // A target the first pass skipped, such as a ttyS without hardware, still gets an entry
        // here.
        SerialPortEntry& port = found[target.string()];
        port.device = target.string();
        port.byId.push_back(entry.path().string());
    }
    std::vector<SerialPortEntry> ports;
    for (auto& [path, port] : found) {
        // Links sorted within each device and devices in natural order, so the list does not
        // follow directory order.
        std::sort(port.byId.begin(), port.byId.end());
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
        return DeviceLess(a.device, b.device);
    });
    return ports;
}

} // namespace zr
