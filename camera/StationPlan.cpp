/*
 * Turns a stations file and a command's request into the list of stations to run on, checking it
 * before anything is done. Planner copies the chosen stations and checks output paths, serial
 * numbers, golden files, port stability and the request's rules. It then locates serial-only
 * stations and checks that no two share a channel. Every refusal throws with the station's name
 * and its line in the file, so a returned list has passed every check. The free functions compare
 * ports and libraries by resolved identity and build a station's channel.
 */
#include "StationPlan.h"

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "PortList.h"
#include "StationChannels.h"
#include "ZrLoadSave.h"
#include "platform/Conventions.h"

namespace zr {
namespace {

namespace fs = std::filesystem;

// A device as the system finds it: links followed, "." and ".." gone.
std::string RealDevice(const std::string& port) {
    // Tries the resolved file path first, then the platform's fileless name for a port with no
    // file, and last the port text made absolute and normalised, so two spellings of one device
    // compare equal.
    std::error_code error;
    const fs::path real = fs::canonical(fs::path(PortDevicePath(port)), error);
    if (!error)
        return real.string();
    const std::string fileless = platform::FilelessPortName(port);
    if (!fileless.empty())
        return fileless;
    return fs::absolute(fs::path(port)).lexically_normal().string();
}

class Planner {
public:
    // Keeps references to both arguments, so it must not outlive them; PlanStations uses it only
    // as a temporary.
    Planner(const StationsFile& file, const StationPlanRequest& request)
        : m_file(file), m_request(request) {}

    // Order matters: channels are checked for clashes only after serial-only stations are located,
    // since before that they have no port or library. Call it once, because it moves the stations
    // out.
    std::vector<Station> Plan() {
        Select();
        CheckOutputPaths();
        CheckSerialNumbers();
        for (const Station& s : m_stations) {
            CheckGolden(s);
            // Only a writing command refuses an unstable port, and only for a station with no
            // serial to find it by.
            if (m_request.writes && s.serial.empty() && !s.port.empty() &&
                !IsStablePortName(s.port))
                Fail(s, s.port + " may name another camera after a replug; " + m_request.command +
                            " writes, so give the station's serial (or a serial/by-id port)");
            for (const StationRule& rule : m_request.rules) {
                const std::string problem = rule(s);
                if (!problem.empty())
                    Fail(s, problem);
            }
        }
        // Each station that could not be located fails at its own line in the file.
        if (m_request.locate)
            for (const auto& [name, why] : LocateStationsBySerial(m_stations, m_file.scanExclude))
                Fail(*m_file.Find(name), why);
        CheckChannelsDistinct();
        return std::move(m_stations);
    }

private:
    // "station NAME: TEXT" at the station's line (or `line`).
    [[noreturn]] void Fail(const Station& s, const std::string& text, int line = 0) const {
        Refuse(s, ": " + text, line);
    }
    // "station NAME TEXT": what the station is or has.
    [[noreturn]] void Refuse(const Station& s, const std::string& text, int line = 0) const {
        throw StationsFileError(m_file.path, line > 0 ? line : s.line, "station " + s.name + text);
    }

    void Select() {
        // With no names given, every station of the file is used; otherwise the named ones in the
        // order named, each once.
        if (m_request.only.empty()) {
            m_stations = m_file.stations;
        } else {
            std::set<std::string> seen;
            for (const std::string& name : m_request.only) {
                const Station* s = m_file.Find(name);
                if (!s)
                    throw std::invalid_argument("no station " + name + " in " + m_file.path);
                if (seen.insert(name).second)
                    m_stations.push_back(*s);
            }
        }
        // Also reached when the file itself lists no station.
        if (m_stations.empty())
            throw StationsFileError(m_file.path, 0, "has no station");
    }

    void CheckOutputPaths() const {
        for (const auto& [option, path] : m_request.outputPaths) {
            // "out/{station}.zr" is accepted for every station, while "out/{serial}.zr" needs a
            // serial on each selected station.
            const bool byStation = path.find("{station}") != std::string::npos;
            const bool bySerial = path.find("{serial}") != std::string::npos;
            if (!byStation && !bySerial)
                throw std::invalid_argument(option + " " + path +
                                            " would be the same file for every station: put "
                                            "{station} or {serial} in it");
            if (!byStation)
                for (const Station& s : m_stations)
                    if (s.serial.empty())
                        Refuse(s, " has no serial for {serial} in " + path);
        }
    }

    // One camera cannot be two stations' camera.
    void CheckSerialNumbers() const {
        // Checks every station of the file, not just the selected ones, and blames the later of
        // two stations with the same serial.
        std::map<std::string, const Station*> bySerial;
        for (const Station& s : m_file.stations) {
            if (s.serial.empty())
                continue;
            const auto [it, added] = bySerial.emplace(s.serial, &s);
            if (!added)
                Refuse(s, " has serial " + s.serial + " as station " + it->second->name + " has");
        }
    }

    void CheckGolden(const Station& s) const {
        // A station without a golden file passes unless the command needs one.
        if (s.golden.empty()) {
            if (m_request.usesGolden)
                Refuse(s, " has no golden file and " + m_request.command + " names none");
            return;
        }
        const ZrLoadResult golden = LoadZrFile(s.golden);
        // The file is loaded only to check it, and its values are not kept. The error points at
        // the golden line, and the path goes before it only when programMessage is set.
        if (!golden.ok)
            Fail(s, "golden file " + (golden.programMessage ? s.golden + ": " : "") + golden.error,
                 s.goldenLine);
    }

    void CheckChannelsDistinct() const {
        std::map<std::string, const Station*> devices;
        std::map<std::pair<std::string, int>, const Station*> boardPorts;
        // Serial stations are keyed by resolved device, Camera Link stations by resolved library
        // and board port; a station with neither is passed over.
        for (const Station& s : m_stations) {
            if (!s.port.empty()) {
                const std::string device = RealDevice(s.port);
                const auto [it, added] = devices.emplace(device, &s);
                if (!added)
                    Refuse(s, " is on " + device + " as station " + it->second->name + " is");
            } else if (!s.clLibrary.empty()) {
                const std::pair<std::string, int> key{RealLibrary(s.clLibrary), s.clPort};
                const auto [it, added] = boardPorts.emplace(key, &s);
                if (!added)
                    Refuse(s, " is on " + key.first + " port " + std::to_string(key.second) +
                                  " as station " + it->second->name + " is");
            }
        }
    }

    const StationsFile& m_file;
    const StationPlanRequest& m_request;
    std::vector<Station> m_stations;
};

} // namespace

std::vector<Station> PlanStations(const StationsFile& file, const StationPlanRequest& request) {
    return Planner(file, request).Plan();
}

// With no device directory, no port is stable. Otherwise a port is stable only when it names a
// file directly in the device directory's serial/by-id, compared after both are made absolute and
// normalised; links are not followed.
bool IsStablePortName(const std::string& port) {
    const std::string dir = DeviceDir();
    if (dir.empty())
        return false;
    const fs::path byId = fs::absolute(fs::path(dir) / "serial" / "by-id").lexically_normal();
    const fs::path name = fs::absolute(fs::path(port)).lexically_normal();
    return name.parent_path() == byId && name.has_filename();
}

// One key per station, in the same order: empty for a serial station and the resolved library for
// a Camera Link station, so two names of one library give one key.
std::vector<std::string> StationTurnKeys(const std::vector<Station>& stations) {
    std::vector<std::string> keys;
    for (const Station& s : stations)
        keys.push_back(s.clLibrary.empty() ? std::string() : RealLibrary(s.clLibrary));
    return keys;
}

// A station with a Camera Link library uses it with its board port; any other uses its serial port
// and baud rate.
Channel StationChannel(const Station& station) {
    return station.clLibrary.empty() ? Channel::Serial(station.port, station.baud)
                                     : Channel::CameraLink(station.clLibrary, station.clPort);
}

} // namespace zr
