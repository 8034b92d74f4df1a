// The stations' cameras for the plant's monitoring: the Prometheus text
// format, in a file that node_exporter's textfile collector reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zr {

struct StationMetrics {
    std::string station;
    std::string channel;
    // The camera that answered last; its identity goes only into
    // zr_camera_info, so a swap does not start new series elsewhere.
    std::optional<std::string> serial;
    std::string model;
    std::string version;
    bool present = false;
    bool expected = true;              // false after "other camera"
    std::optional<bool> settingsMatch; // none while the camera is lost
    std::optional<int> rowsDiffering;  // none before its settings were read
    std::uint64_t restores = 0;        // the keeper's counters
    std::uint64_t replacements = 0;
    std::uint64_t failures = 0;
};

struct KeeperMetrics {
    double lastRoundSeconds = 0; // Unix time
    std::string version;
};

// Every series with its # HELP and # TYPE. Without `keeper` (a one-off
// verify) no zr_keeper_* series.
std::string MetricsText(const std::vector<StationMetrics>& stations,
                        const std::optional<KeeperMetrics>& keeper);

// Replaces the file whole: through a temporary name in its folder that does
// not end in .prom (the collector reads only *.prom), mode 0644 whatever the
// umask. Returns why it failed, empty on success.
std::string WriteMetricsFile(const std::filesystem::path& path, const std::string& text);

} // namespace zr
