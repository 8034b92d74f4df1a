// Windows reports a port that another program has open as a sharing
// violation, and does not say which program it is.
#include "DeviceHolders.h"

namespace zr {

std::vector<DeviceHolder> FindDeviceHolders(const std::string&, const DeviceHolderSources&) {
    return {};
}

std::vector<std::string> FindStaleLockFiles(const std::string&, const DeviceHolderSources&) {
    return {};
}

bool HoldsFarEnd(int, const std::string&, const std::string&) {
    return false;
}

std::string HolderNotFoundText() {
    return "; Windows does not tell which.";
}

} // namespace zr
