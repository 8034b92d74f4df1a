/*
 * Builds the "device is in use" sentence from the processes found holding a device.
 */
#include "DeviceHolders.h"

namespace zr {

std::string DeviceBusyText(const std::string& device, const std::vector<DeviceHolder>& holders) {
    if (holders.empty())
        return device + " is in use by another program" + HolderNotFoundText();
    std::string text = device + " is in use by ";
    // Entries are joined with commas and the last with "and": A (process 1), B (process 2) and C
    // (process 3).
    for (std::size_t i = 0; i < holders.size(); ++i) {
        if (i > 0)
            text += i + 1 == holders.size() ? " and " : ", ";
        const DeviceHolder& h = holders[i];
        text += h.name.empty() ? "process " + std::to_string(h.pid)
                               : h.name + " (process " + std::to_string(h.pid) + ")";
    }
    return text + ".";
}

} // namespace zr
