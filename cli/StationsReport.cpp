/*
 * Writes the end of a stations run from the outcomes alone, pairing them with the stations by
 * index: a text line or a JSON object per station. It also folds all exits into one status.
 * Nothing here touches a camera; the messages, differing keys and rows were collected while each
 * station ran.
 */
#include "StationsReport.h"

#include "Channel.h"
#include "CliError.h"
#include "ResultWriter.h"
#include "RunRecord.h"
#include "StationPlan.h"

namespace zrctl {
namespace {

using Json = nlohmann::ordered_json;

// Exit 0, 4 and 5 give the command's result in full; anything else failed.
bool Failed(const StationOutcome& o) {
    return o.exit != 0 && o.exit != static_cast<int>(ExitCode::Differ) &&
           o.exit != static_cast<int>(ExitCode::RecordError);
}

Json OrNull(const std::string& text) {
    return text.empty() ? Json() : Json(text);
}

// Puts the separator only between words: {"a","b"} with "," gives "a,b", and an empty list gives
// an empty string.
std::string Join(const std::vector<std::string>& words, const std::string& between) {
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : between) + w;
    return text;
}

} // namespace

void WriteStationsSummary(std::ostream& out, const std::vector<zr::Station>& stations,
                          const std::vector<StationOutcome>& outcomes) {
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const StationOutcome& o = outcomes[i];
        out << stations[i].name << ' ' << ResultText(o.exit);
        // A difference lists its keys. Any other non-zero exit shows only the first line of the
        // first message, or "exit N" when the station told nothing.
        if (o.exit == static_cast<int>(ExitCode::Differ))
            out << ": " << Join(o.differing, ",");
        else if (o.exit != 0)
            out << ": "
                << (o.messages.empty()
                        ? "exit " + std::to_string(o.exit)
                        : o.messages.front().substr(0, o.messages.front().find('\n')));
        out << '\n';
    }
}

void WriteStationsJson(std::ostream& out, const std::vector<zr::Station>& stations,
                       const std::vector<StationOutcome>& outcomes) {
    Json list = Json::array();
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const StationOutcome& o = outcomes[i];
        list.push_back(
            {{"station", stations[i].name},
             {"channel", zr::ChannelName(zr::StationChannel(stations[i]))},
             {"serial", OrNull(o.cameraSerial)},
             {"expected_serial", OrNull(stations[i].serial)},
             {"result", ResultText(o.exit)},
             {"exit", o.exit},
             {"rows", o.rows},
             {"error", Failed(o) ? JsonError(o.exit, Join(o.messages, "\n"))["error"] : Json()}});
    }
    out << list.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// Any exit outside 0, FileError, RecordError and Differ returns CameraFailure at once. Otherwise
// the worst one seen wins, in the order file, record, differ. Example: exits {0, Differ,
// FileError} give FileError.
int OverallExit(const std::vector<StationOutcome>& outcomes) {
    bool file = false, record = false, differ = false;
    for (const StationOutcome& o : outcomes) {
        switch (o.exit) {
        case 0:
            break;
        case static_cast<int>(ExitCode::FileError):
            file = true;
            break;
        case static_cast<int>(ExitCode::RecordError):
            record = true;
            break;
        case static_cast<int>(ExitCode::Differ):
            differ = true;
            break;
        default:
            return static_cast<int>(ExitCode::CameraFailure);
        }
    }
    return static_cast<int>(file     ? ExitCode::FileError
                            : record ? ExitCode::RecordError
                            : differ ? ExitCode::Differ
                                     : ExitCode::Ok);
}

} // namespace zrctl
