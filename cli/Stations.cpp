/*
 * Runs one zrctl command on many stations of a stations file at once and prints one summary of
 * them. PlanStations checks the request against the file and returns the stations to run;
 * RunStations groups them into units, runs the units on worker threads and summarizes. Each
 * station's run (RunOne) gets its own camera object, result writer and connection, and its output
 * and messages go out as whole lines after the station's name. All threads share g_lineLock. The
 * outcomes vector is indexed by station position, so the summary keeps the file's order whatever
 * order the runs end in.
 */
#include "Stations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <streambuf>
#include <thread>

#include "CameraData.h"
#include "CameraLinkLibraries.h"
#include "Channel.h"
#include "Interrupt.h"
#include "Message.h"
#include "PortList.h"
#include "StationChannels.h"
#include "UserInterface.h"

namespace zrctl {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The commands PlanStations accepts, in the order its usage error lists them.
const std::vector<std::string> kStationCommands{"get",    "set",   "read-all", "write-all",
                                                "verify", "apply", "info",     "factory-reset",
                                                "send",   "query", "keep"};

// One lock for every line any station writes: a line goes out whole.
std::mutex g_lineLock;

// The lock is held across the name, the line and the flush. Because stdout and stderr writes both
// come here, two threads never interleave inside a line.
void WriteLine(std::ostream& to, const std::string& station, const std::string& line) {
    const std::lock_guard lock(g_lineLock);
    to << station << ": " << line << '\n' << std::flush;
}

// A stream buffer that sends whole lines, each after the station's name.
class StationLineBuffer : public std::streambuf {
public:
    // No put area is ever set, so every character reaches overflow or xsputn and is handled by
    // Put.
    StationLineBuffer(std::ostream& to, std::string station)
        : m_to(to), m_station(std::move(station)) {}
    // Text left without a newline still goes out when the buffer dies.
    ~StationLineBuffer() override { Flush(); }
    StationLineBuffer(const StationLineBuffer&) = delete;
    StationLineBuffer& operator=(const StationLineBuffer&) = delete;

    // An unfinished last line goes out as a line of its own.
    void Flush() {
        if (!m_line.empty())
            WriteLine(m_to, m_station, m_line);
        m_line.clear();
    }

protected:
    // An eof put carries no character. Returning not_eof reports success, since returning eof
    // would make the stream fail.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        Put(traits_type::to_char_type(c));
        return c;
    }
    // Each character goes through Put, and the full count is reported as written.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i)
            Put(text[i]);
        return count;
    }

private:
    // For "a\nb" this writes "NAME: a" at once and holds "b" until the next newline or Flush.
    void Put(char c) {
        if (c != '\n') {
            m_line += c;
            return;
        }
        WriteLine(m_to, m_station, m_line);
        m_line.clear();
    }

    std::ostream& m_to;
    std::string m_station;
    std::string m_line;
};

// A station's camera object shows its messages as the station's lines and
// stops where zrctl does; no progress lines, which would run into other
// stations' lines.
class StationUserInterface : public zr::IUserInterface {
public:
    // The title and the icon are dropped; the text goes out through Tell like zrctl's other
    // messages.
    void ShowMessage(const std::string& text, const std::string&, zr::MessageIcon) override {
        Tell(text);
    }
    bool HasProgressDisplay() const override { return false; }
    void SetStatusText(const std::string&) override {}
    // Once any interrupt signal has been noted, every station's camera object sees a stop request.
    bool StopRequested() const override { return InterruptSignal() != 0; }
};

// For {"a","b"} and ", " this gives "a, b"; no words give "".
std::string Join(const std::vector<std::string>& words, const std::string& between) {
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : between) + w;
    return text;
}

// A device as the system finds it: links followed, "." and ".." gone.
std::string RealDevice(const std::string& port) {
    // canonical fails when the path does not exist; the fallback below still lets PlanStations
    // compare two stations' devices.
    std::error_code error;
    const fs::path real = fs::canonical(fs::path(zr::PortDevicePath(port)), error);
    if (!error)
        return real.string();
#ifdef _WIN32
    // A COM port has no file: its name is the device.
    std::string name = port;
    // Upper-casing makes com3 and COM3 the same device.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
#else
    // The path is made absolute and normalized only lexically, so no links are followed here.
    return fs::absolute(fs::path(port)).lexically_normal().string();
#endif
}

std::string ChannelText(const zr::Station& station) {
    // A station naming a Camera Link library is shown by library and port, any other by serial
    // device and baud.
    return zr::ChannelName(station.clLibrary.empty()
                               ? zr::Channel::Serial(station.port, station.baud)
                               : zr::Channel::CameraLink(station.clLibrary, station.clPort));
}

// started stays false for stations that no worker reached; RunStations then fills in exit and
// error for them.
struct StationOutcome {
    int exit = 0;
    bool started = false;
    std::string error; // the first message line, without "zrctl: "
    std::vector<std::string> differing;
    std::string json; // the command's JSON results
};

// What one station's run is: its own camera object, interface, output and
// message lines.
StationOutcome RunOne(const StationsRequest& request, const StationCommand& run,
                      const zr::Station& station, std::ostream& out) {
    StationOutcome outcome;
    outcome.started = true;
    // outLines is declared before stationOut, and results after both, so the buffer outlives every
    // stream that writes into it.
    StationLineBuffer outLines(out, station.name);
    std::ostream stationOut(&outLines);
    std::ostringstream jsonOut;
    // Each stderr line is prefixed with the station's name, and the first line that begins with
    // kMessagePrefix becomes the outcome's error, with the prefix cut off.
    const ScopedThreadStderr errLines([&outcome, &station](const std::string& line) {
        const std::string prefix = kMessagePrefix;
        if (outcome.error.empty() && line.starts_with(prefix))
            outcome.error = line.substr(prefix.size());
        WriteLine(std::cerr, station.name, line);
    });
    StationUserInterface ui; // outlives the camera object that uses it
    auto camera = std::make_unique<CCameraData>();
    camera->SetUserInterface(&ui);

    // The request's connection options are copied; only the channel, the baud, the station name
    // and the expected serial come from the station.
    ConnectionOptions connection = request.connection;
    connection.station = station.name;
    connection.device = station.port;
    connection.library = station.clLibrary;
    connection.clPort = station.clPort;
    connection.baud = station.baud;
    connection.expectedSerial = station.serial;
    // With JSON, the station's results are collected in jsonOut for the summary's rows and are not
    // printed as the station's lines.
    ResultWriter results(request.json ? static_cast<std::ostream&>(jsonOut) : stationOut,
                         request.json ? OutputFormat::Json : OutputFormat::Text);
    const CommandContext ctx{request.command, connection, results, true, camera.get()};
    try {
        outcome.exit = static_cast<int>(run(ctx, station));
    } catch (const CliError& e) {
        // A CliError with an empty message keeps its exit code but tells nothing. Any other
        // exception counts as a camera failure.
        if (*e.what())
            Tell(e.what());
        outcome.exit = static_cast<int>(e.Code());
    } catch (const std::exception& e) {
        Tell(e.what());
        outcome.exit = static_cast<int>(ExitCode::CameraFailure);
    }
    // Sends the last unfinished line before the outcome is returned, rather than only when the
    // buffer is destroyed.
    outLines.Flush();
    outcome.differing = results.DifferingKeys();
    outcome.json = jsonOut.str();
    return outcome;
}

// The results a command printed as JSON, as the summary's rows: the rows
// that differ, the values read or written, or the one object it printed.
Json Rows(const std::string& printed) {
    Json rows = Json::array();
    if (printed.empty())
        return rows;
    // Parsing with exceptions off gives a discarded value for output that is not JSON, and that
    // yields no rows.
    const Json json = Json::parse(printed, nullptr, false);
    if (json.is_discarded())
        return rows;
    if (json.is_object() && json.contains("differences"))
        return json["differences"];
    // Only the first member is tested. For example, {"gain":{"value":3,"label":"G"}} gives
    // [{"key":"gain","camera":3,"label":"G"}].
    if (json.is_object() && !json.empty() && json.begin()->is_object() &&
        json.begin()->contains("value")) {
        for (const auto& [key, entry] : json.items()) {
            Json row{{"key", key}, {"camera", entry["value"]}};
            if (entry.contains("label"))
                row["label"] = entry["label"];
            rows.push_back(row);
        }
        return rows;
    }
    rows.push_back(json);
    return rows;
}

// Any nonzero exit other than Differ reads "failed", FileError and RecordError included.
std::string ResultWord(const StationOutcome& o) {
    if (o.exit == 0)
        return "ok";
    return o.exit == static_cast<int>(ExitCode::Differ) ? "differs" : "failed";
}

// Failures first, then file errors, records not written, differences.
int OverallExit(const std::vector<StationOutcome>& outcomes) {
    // Any exit besides these four returns CameraFailure at once. For example, {Differ, FileError}
    // gives FileError.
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

} // namespace

// Every occurrence of {station} and {serial} is replaced. The search resumes after the inserted
// value, so a value holding a field is not expanded again. For example,
// "out/{station}-{serial}.zr" with s1 and 123 gives "out/s1-123.zr".
std::string StationPath(const std::string& path, const zr::Station& station) {
    std::string result = path;
    for (const auto& [field, value] :
         {std::pair<std::string, const std::string&>{"{station}", station.name},
          {"{serial}", station.serial}})
        for (std::size_t at = result.find(field); at != std::string::npos;
             at = result.find(field, at + value.size()))
            result.replace(at, field.size(), value);
    return result;
}

std::vector<zr::Station> PlanStations(const zr::StationsFile& file,
                                      const StationsRequest& request) {
    if (std::find(kStationCommands.begin(), kStationCommands.end(), request.command) ==
        kStationCommands.end())
        throw UsageError(request.command +
                         " does not run on stations; these do: " + Join(kStationCommands, ", "));
    std::vector<zr::Station> stations;
    if (request.only.empty()) {
        stations = file.stations;
    } else {
        // A name given twice in the --only list runs once, at its first place.
        std::set<std::string> seen;
        for (const std::string& name : request.only) {
            const zr::Station* s = file.Find(name);
            if (!s)
                throw UsageError("no station " + name + " in " + file.path);
            if (seen.insert(name).second)
                stations.push_back(*s);
        }
    }
    if (stations.empty())
        throw UsageError(file.path + " has no station");

    // Every output path must differ by station. A path that uses only {serial} also needs a serial
    // on every station.
    for (const auto& [option, path] : request.outputPaths) {
        const bool byStation = path.find("{station}") != std::string::npos;
        const bool bySerial = path.find("{serial}") != std::string::npos;
        if (!byStation && !bySerial)
            throw UsageError(option + " " + path +
                             " would be the same file for every station: put {station} or "
                             "{serial} in it");
        if (!byStation)
            for (const zr::Station& s : stations)
                if (s.serial.empty())
                    throw UsageError(file.path + ":" + std::to_string(s.line) + ": station " +
                                     s.name + " has no serial for {serial} in " + path);
    }

    // When the command takes a file and none was given, each station needs its own golden file.
    if (request.takesFile && request.fileGiven.empty())
        for (const zr::Station& s : stations)
            if (s.golden.empty())
                throw UsageError(file.path + ":" + std::to_string(s.line) + ": station " + s.name +
                                 " has no golden file and " + request.command + " names none");

    // Those given by serial number only are found in one scan, after every
    // check that needs none.
    for (const auto& [name, why] : zr::LocateStationsBySerial(stations, file.scanExclude))
        throw UsageError(file.path + ":" + std::to_string(file.Find(name)->line) + ": station " +
                         name + ": " + why);

    // Two stations on the same real device, or on the same library and port, are a usage error
    // that names the station found first.
    std::map<std::string, const zr::Station*> devices;
    std::map<std::pair<std::string, int>, const zr::Station*> boardPorts;
    for (const zr::Station& s : stations) {
        const std::string where = file.path + ":" + std::to_string(s.line) + ": station " + s.name;
        if (!s.port.empty()) {
            // A writing command refuses such a device name unless the station also gives a serial.
            if (request.writes && s.serial.empty() && zr::IsEnumeratedDeviceName(s.port))
                throw UsageError(where + ": " + s.port +
                                 " may name another camera after a replug; " + request.command +
                                 " writes, so give the station's serial (or a serial/by-id port)");
            const std::string device = RealDevice(s.port);
            const auto [it, added] = devices.emplace(device, &s);
            if (!added)
                throw UsageError(where + " is on " + device + " as station " + it->second->name +
                                 " is");
        } else {
            const std::pair<std::string, int> key{zr::RealLibrary(s.clLibrary), s.clPort};
            const auto [it, added] = boardPorts.emplace(key, &s);
            if (!added)
                throw UsageError(where + " is on " + key.first + " port " +
                                 std::to_string(key.second) + " as station " + it->second->name +
                                 " is");
        }
    }
    return stations;
}

int RunStations(const StationsRequest& request, const StationCommand& run, std::ostream& out) {
    zr::StationsFile file;
    try {
        file = zr::LoadStationsFile(request.file);
    } catch (const zr::StationsFileError& e) {
        throw UsageError(e.what());
    }
    const std::vector<zr::Station> stations = PlanStations(file, request);

    // The stations of one Camera Link library run one after another.
    const std::vector<std::vector<std::size_t>> units = zr::StationTurns(stations);

    // Filled by position, so no two threads write the same element.
    std::vector<StationOutcome> outcomes(stations.size());
    std::atomic<std::size_t> next{0};
    // Each thread takes the next unit index from the atomic counter until it runs past the end. A
    // unit's stations run in turn on the one thread.
    auto worker = [&] {
        for (std::size_t u = next++; u < units.size(); u = next++)
            for (std::size_t i : units[u]) {
                // This leaves only the rest of this unit. The outer loop still takes the remaining
                // units, and their stations stop here in the same way, unstarted.
                if (InterruptSignal() != 0)
                    break; // not started
                outcomes[i] = RunOne(request, run, stations[i], out);
            }
    };
    // jobs of 0 or less means one thread per unit; otherwise the count is capped at the number of
    // units. For example, 5 units with jobs 2 give 2 threads.
    const std::size_t jobs = request.jobs > 0
                                 ? std::min(units.size(), static_cast<std::size_t>(request.jobs))
                                 : units.size();
    std::vector<std::thread> threads;
    for (std::size_t j = 0; j < jobs; ++j)
        threads.emplace_back(worker);
    for (std::thread& t : threads)
        t.join();

    // Read after every thread has joined. Each unstarted station gets the signal's exit status and
    // an error that names the signal.
    const int signal = InterruptSignal();
    for (StationOutcome& o : outcomes)
        if (!o.started) {
            o.exit = InterruptExitStatus(signal);
            o.error = "not started: stopped by signal " + std::to_string(signal);
        }

    if (request.json) {
        Json list = Json::array();
        for (std::size_t i = 0; i < stations.size(); ++i) {
            const StationOutcome& o = outcomes[i];
            list.push_back(
                {{"station", stations[i].name},
                 {"channel", ChannelText(stations[i])},
                 {"serial", stations[i].serial.empty() ? Json() : Json(stations[i].serial)},
                 {"result", ResultWord(o)},
                 {"exit", o.exit},
                 {"rows", Rows(o.json)},
                 {"error", o.error.empty() ? Json() : Json(o.error)}});
        }
        // Indented by 2 and not escaped to ASCII; invalid UTF-8 is replaced rather than throwing.
        out << list.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    } else {
        for (std::size_t i = 0; i < stations.size(); ++i) {
            const StationOutcome& o = outcomes[i];
            const std::string word = ResultWord(o);
            // The lines read like "s1 ok", "s1 differs: gain,offset" and "s1 failed: MESSAGE", or
            // "exit N" when no message was caught.
            out << stations[i].name << ' ' << word;
            if (word == "differs")
                out << ": " << Join(o.differing, ",");
            else if (word == "failed")
                out << ": " << (o.error.empty() ? "exit " + std::to_string(o.exit) : o.error);
            out << '\n';
        }
    }
    out.flush();
    // A signal decides the exit status ahead of the stations' own results.
    if (signal != 0)
        return InterruptExitStatus(signal);
    return OverallExit(outcomes);
}

} // namespace zrctl
