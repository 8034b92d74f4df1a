/*
 * Fills in the channel of each station known only by serial number, using a single scan of the
 * channels. Also resolves Camera Link library names to their real paths, so one library named two
 * ways compares equal.
 */
#include "StationChannels.h"

#include <algorithm>
#include <filesystem>

#include "CameraLinkLibraries.h"
#include "ChannelScan.h"

namespace zr {

std::map<std::string, std::string> LocateStationsBySerial(std::vector<Station>& stations,
                                                          const std::vector<std::string>& exclude) {
    std::map<std::string, std::string> notFound;
    // No scan is run when every station already has a channel.
    if (std::all_of(stations.begin(), stations.end(),
                    [](const Station& s) { return s.HasChannel(); }))
        return notFound;
    ScanRequest request;
    request.exclude = exclude;
    const std::vector<ScanRecord> records = ScanChannels(request);
    for (Station& s : stations) {
        if (s.HasChannel())
            continue;
        try {
            // A camera not found throws ScanError; its message is kept under the station's name
            // and the next station is tried.
            const Channel channel = FindCameraBySerial(records, s.serial).channel;
            if (channel.kind == Channel::Kind::CameraLink) {
                s.clLibrary = channel.library;
                s.clPort = channel.serialIndex;
            } else {
                s.port = channel.device;
                s.baud = channel.baud;
            }
        } catch (const ScanError& e) {
            notFound[s.name] = e.what();
        }
    }
    return notFound;
}

std::string RealLibrary(const std::string& library) {
    const std::string found = FindCameraLinkLibrary(library);
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(found, error);
    // If the path cannot be resolved, the library as found is returned unchanged.
    return error ? found : real.string();
}

} // namespace zr
