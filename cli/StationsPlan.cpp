/*
 * Reads the stations file and hands it to the core planner with the request's station filter,
 * golden choice and output paths. Both kinds of planning failure become usage errors. The printed
 * plan reuses the same checks and opens no device.
 */
#include "StationsPlan.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "Channel.h"
#include "StationPlan.h"

namespace zrctl {

std::vector<zr::Station> PlanStationsRun(const StationsRequest& request, bool locate) {
    try {
        const zr::StationsFile file = zr::LoadStationsFile(request.file, request.relativeTo);
        zr::StationPlanRequest plan;
        plan.only = request.only;
        plan.command = request.command;
        plan.writes = request.traits.writes;
        // A station's golden file is used only when the command takes a file and none was given on
        // the command line.
        plan.usesGolden = request.traits.takesFile && request.fileGiven.empty();
        plan.outputPaths = request.outputPaths;
        plan.locate = locate;
        return zr::PlanStations(file, plan);
    } catch (const zr::StationsFileError& e) {
        throw UsageError(e.what());
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

int PrintStationsPlan(const StationsRequest& request, std::ostream& out) {
    // The plan is checked as if the command wrote, so the checks a writing command gets apply here
    // too. Passing locate as false keeps every device closed.
    StationsRequest asWriting = request;
    asWriting.traits.writes = true;
    const std::vector<zr::Station> stations = PlanStationsRun(asWriting, false);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const zr::Station& s : stations) {
        // A station given by serial number only has no channel before the scan.
        const std::string channel = !s.HasChannel()       ? std::string()
                                    : s.clLibrary.empty() ? s.port + "@" + std::to_string(s.baud)
                                                          : zr::ChannelName(zr::StationChannel(s));
        // JSON gives null for an empty channel, serial or golden. The text line writes "(found by
        // serial)" for an empty channel and leaves the other two out.
        if (request.json) {
            auto orNull = [](const std::string& text) {
                return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
            };
            list.push_back({{"station", s.name},
                            {"line", s.line},
                            {"channel", orNull(channel)},
                            {"serial", orNull(s.serial)},
                            {"golden", orNull(s.golden)}});
            continue;
        }
        out << s.name << ' ' << (channel.empty() ? "(found by serial)" : channel);
        if (!s.serial.empty())
            out << " serial=" << s.serial;
        if (!s.golden.empty())
            out << " golden=" << s.golden;
        out << '\n';
    }
    // The replace handler turns invalid UTF-8 in names or paths into replacement characters
    // instead of throwing.
    if (request.json)
        out << list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    // Refusals leave by the UsageError thrown from PlanStationsRun, so reaching this line means
    // the plan passed.
    return 0;
}

} // namespace zrctl
