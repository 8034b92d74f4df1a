/*
 * Turns each station and its outcome into one metrics record, in station order, and writes them
 * all to a metrics file in a single call. The outcomes must line up index by index with the
 * stations.
 */
#include "StationsMetrics.h"

#include "Channel.h"
#include "CliError.h"
#include "KeeperMetrics.h"
#include "StationPlan.h"

namespace zrctl {

void WriteStationsMetrics(const std::string& path, const std::vector<zr::Station>& stations,
                          const std::vector<StationOutcome>& outcomes) {
    std::vector<zr::StationMetrics> metrics;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const zr::Station& s = stations[i];
        const StationOutcome& o = outcomes[i];
        zr::StationMetrics m;
        m.station = s.name;
        m.channel = zr::ChannelName(zr::StationChannel(s));
        m.present = !o.cameraSerial.empty();
        if (m.present) {
            m.serial = o.cameraSerial;
            m.model = o.cameraModel;
            m.version = o.cameraVersion;
        }
        // A station counts as expected when the file gives no serial, the camera gave none, or the
        // two agree. Only a read serial that differs from the file's makes it false.
        m.expected = s.serial.empty() || o.cameraSerial.empty() || o.cameraSerial == s.serial;
        // Settings are judged only on a full result: Ok means a match, and Differ means a mismatch
        // with its differing rows counted. On any other exit the record keeps its defaults, unless
        // the camera was the wrong one, which counts as not matching.
        if (o.exit == static_cast<int>(ExitCode::Ok) ||
            o.exit == static_cast<int>(ExitCode::Differ)) {
            m.settingsMatch = o.exit == static_cast<int>(ExitCode::Ok);
            m.rowsDiffering = static_cast<int>(o.differing.size());
        } else if (!m.expected) {
            m.settingsMatch = false;
        }
        metrics.push_back(m);
    }
    if (std::string error = zr::WriteMetricsFile(path, zr::MetricsText(metrics, std::nullopt));
        !error.empty())
        throw FileError(path, "cannot write the metrics: " + error);
}

} // namespace zrctl
