/*
 * Renders each station's camera state, and optionally the keeper's own counters, as Prometheus
 * exposition text, and writes that text to a file. MetricsBuilder gathers everything into one
 * string: each family gets its HELP and TYPE header, then one line for every station whose value
 * function returns a value. MetricsText emits zr_camera_info first, then the per-station gauges,
 * and adds the zr_keeper_* series only when keeper metrics are given. WriteMetricsFile derives a
 * hidden temporary name beside the target and passes both paths to ReplaceFile.
 */
#include "KeeperMetrics.h"

#include <cstdio>
#include <functional>

#include "AtomicFile.h"

namespace zr {
namespace {

// A label value: backslash, double quote and line feed escaped.
std::string LabelValue(const std::string& text) {
    // Example: the text a"b\c becomes a\"b\\c. A line feed becomes the two characters backslash
    // and n, never a raw line break inside a label.
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        // The continue is needed because without it the raw line feed would also be appended after
        // its escape.
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

std::string Number(double value) {
    char text[64];
    // With 17 significant digits a double prints back to the same value: 3 prints as "3" and 0.1
    // as "0.10000000000000001".
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

class MetricsBuilder {
public:
    // One family: its help, type and a line per station that has a value.
    void Family(const std::string& name, const std::string& help, const char* type,
                const std::vector<StationMetrics>& stations,
                const std::function<std::optional<double>(const StationMetrics&)>& value) {
        // The header is written even when no station yields a value, so the family's HELP and TYPE
        // always appear.
        std::string lines;
        for (const StationMetrics& s : stations)
            if (std::optional<double> v = value(s))
                lines += name + "{station=\"" + LabelValue(s.station) + "\"} " + Number(*v) + "\n";
        Header(name, help, type);
        m_text += lines;
    }
    void Header(const std::string& name, const std::string& help, const char* type) {
        m_text += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
    }
    void Line(const std::string& line) { m_text += line + "\n"; }
    std::string Text() const { return m_text; }

private:
    std::string m_text;
};

// The result is always engaged, so false gives 0 rather than leaving the station out; this lets
// Family take it as a value.
std::optional<double> Flag(bool value) {
    return value ? 1.0 : 0.0;
}

} // namespace

std::string MetricsText(const std::vector<StationMetrics>& stations,
                        const std::optional<KeeperMetrics>& keeper) {
    MetricsBuilder m;
    // A station with no serial gets no info line at all; the header is still written.
    m.Header("zr_camera_info",
             "The camera that answered last at each station: channel, serial number, model, "
             "firmware version.",
             "gauge");
    for (const StationMetrics& s : stations)
        if (s.serial)
            m.Line("zr_camera_info{station=\"" + LabelValue(s.station) + "\",channel=\"" +
                   LabelValue(s.channel) + "\",serial=\"" + LabelValue(*s.serial) + "\",model=\"" +
                   LabelValue(s.model) + "\",version=\"" + LabelValue(s.version) + "\"} 1");
    m.Family("zr_camera_present", "1 when the station's camera answered at its last round.",
             "gauge", stations, [](const StationMetrics& s) { return Flag(s.present); });
    m.Family("zr_camera_expected",
             "0 when another camera than the station's answered at its last round.", "gauge",
             stations, [](const StationMetrics& s) { return Flag(s.expected); });
    m.Family("zr_camera_settings_match",
             "1 when the camera holds the station's golden settings after its last round.", "gauge",
             stations, [](const StationMetrics& s) -> std::optional<double> {
                 // When settingsMatch is absent the station is left out of this family, so it is
                 // not reported as 0.
                 if (!s.settingsMatch)
                     return std::nullopt;
                 return Flag(*s.settingsMatch);
             });
    m.Family("zr_camera_rows_differing",
             "The settings that differed from the golden file at the last round.", "gauge",
             stations, [](const StationMetrics& s) -> std::optional<double> {
                 if (!s.rowsDiffering)
                     return std::nullopt;
                 return *s.rowsDiffering;
             });
    // A one-off verify stops here, so the output has no timestamp, counters or version line.
    if (!keeper)
        return m.Text();
    m.Header("zr_keeper_last_round_timestamp_seconds",
             "When the keeper's last round ended, Unix time.", "gauge");
    // The timestamp is the only series here without a station label.
    m.Line("zr_keeper_last_round_timestamp_seconds " + Number(keeper->lastRoundSeconds));
    // Counters are converted from uint64 to double for Number.
    m.Family("zr_keeper_restores_total",
             "Rounds that wrote the golden settings back to the station's camera.", "counter",
             stations, [](const StationMetrics& s) { return static_cast<double>(s.restores); });
    m.Family("zr_keeper_replacements_total",
             "Replaced cameras that were given the station's golden settings.", "counter", stations,
             [](const StationMetrics& s) { return static_cast<double>(s.replacements); });
    m.Family("zr_keeper_failures_total",
             "Rounds that ended in a camera failure or with a row not taken.", "counter", stations,
             [](const StationMetrics& s) { return static_cast<double>(s.failures); });
    m.Header("zr_keeper_info", "The keeper's version.", "gauge");
    m.Line("zr_keeper_info{version=\"" + LabelValue(keeper->version) + "\"} 1");
    return m.Text();
}

std::string WriteMetricsFile(const std::filesystem::path& path, const std::string& text) {
    // Built by appending: GCC 12 warns (-Wrestrict) at "." + name + ".tmp".
    std::string name = ".";
    // Example: /srv/metrics/zr.prom gives the temporary /srv/metrics/.zr.prom.tmp, which ends in
    // .tmp, not .prom.
    name.append(path.filename().string()).append(".tmp");
    const std::filesystem::path temporary = path.parent_path() / name;
    using std::filesystem::perms;
    // These permission bits are mode 0644: owner read and write, group and others read only.
    return ReplaceFile(path, temporary, text,
                       perms::owner_read | perms::owner_write | perms::group_read |
                           perms::others_read);
}

} // namespace zr
