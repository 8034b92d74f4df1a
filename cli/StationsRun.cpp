/*
 * Runs one command on every planned station in turns, each with its own context: a camera object,
 * a user interface and a result writer. Each station's stdout and stderr lines carry its name and
 * go out under one shared lock. RunStations plans first, so a bad file is refused before any
 * station starts; RunInTurns then calls RunOne per index, and each outcome lands in its own slot.
 * Stations never started because of a signal get an interrupt outcome, and the summary is printed
 * only after all turns end.
 */
#include "Stations.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <streambuf>

#include "CameraData.h"
#include "Interrupt.h"
#include "Message.h"
#include "StationPlan.h"
#include "StationsPlan.h"
#include "StationsReport.h"
#include "TurnRunner.h"
#include "UserInterface.h"

namespace zrctl {
namespace {

// One lock for every line any station writes: a line goes out whole.
std::mutex g_lineLock;

// Holding the lock across the write and the flush keeps two stations' text from mixing within one
// line, on stdout or stderr.
void WriteLine(std::ostream& to, const std::string& station, const std::string& line) {
    const std::lock_guard lock(g_lineLock);
    to << station << ": " << line << '\n' << std::flush;
}

// A stream buffer that sends whole lines, each after the station's name.
class StationLineBuffer : public std::streambuf {
public:
    StationLineBuffer(std::ostream& to, std::string station)
        : m_to(to), m_station(std::move(station)) {}
    // Flushing on destruction still sends a last line without a newline if Flush was not called.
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
    // No put area is ever set, so every character arrives here or in xsputn. Eof is only a flush
    // request and is answered with a non-eof value to report success.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        Put(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i)
            Put(text[i]);
        return count;
    }

private:
    // Text is held until a newline, so each line leaves in one WriteLine call with the station's
    // prefix. The newline itself is not stored.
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
    void ShowMessage(const std::string& text, const std::string&, zr::MessageIcon) override {
        Tell(text);
    }
    bool HasProgressDisplay() const override { return false; }
    void SetStatusText(const std::string&) override {}
    // This is the same InterruptSignal check RunStations uses to stop, so a signal asks every
    // running station's camera to stop.
    bool StopRequested() const override { return InterruptSignal() != 0; }
};

// One station's run: its own camera object, interface, output, message
// lines and outcome.
StationOutcome RunOne(const StationsRequest& request, const StationCommand& run,
                      const zr::Station& station, std::ostream& out) {
    // The outcome scope collects every Tell and the camera serial on this thread. It is made
    // before anything can Tell, and its data is read after the command ends.
    RunOutcome data;
    const ScopedRunOutcome keep(data);
    StationLineBuffer outLines(out, station.name);
    std::ostream stationOut(&outLines);
    // In JSON mode the writer's stream is never printed; only its Rows reach the summary.
    std::ostringstream jsonOut; // the summary's JSON is written from the rows
    // Until this scope ends, stderr lines from this thread go through the sink with the station's
    // prefix.
    const ScopedThreadStderr errLines(
        [&station](const std::string& line) { WriteLine(std::cerr, station.name, line); });
    StationUserInterface ui; // outlives the camera object that uses it
    auto camera = std::make_unique<CCameraData>();
    camera->SetUserInterface(&ui);

    // Each station sets its own port, Camera Link library and port, baud and expected serial,
    // while --trace and --log come from the request.
    ConnectionOptions connection = request.connection;
    connection.station = station.name;
    connection.device = station.port;
    connection.library = station.clLibrary;
    connection.clPort = station.clPort;
    connection.baud = station.baud;
    connection.expectedSerial = station.serial;
    ResultWriter results(request.json ? static_cast<std::ostream&>(jsonOut) : stationOut,
                         request.json ? OutputFormat::Json : OutputFormat::Text);
    const CommandContext ctx{request.command, connection, results, true, camera.get()};
    StationOutcome outcome;
    try {
        outcome.exit = static_cast<int>(run(ctx, station));
    } catch (const CliError& e) {
        if (*e.what())
            Tell(e.what());
        outcome.exit = static_cast<int>(e.Code());
    } catch (const std::exception& e) {
        Tell(e.what());
        outcome.exit = static_cast<int>(ExitCode::CameraFailure);
    }
    // A last line without a newline goes out now, rather than when outLines is destroyed after the
    // return.
    outLines.Flush();
    outcome.messages = std::move(data.messages);
    outcome.cameraSerial = data.cameraSerial;
    outcome.differing = results.DifferingKeys();
    outcome.rows = results.Rows();
    return outcome;
}

} // namespace

// Every occurrence is replaced, and the search resumes after the inserted value, so a value that
// itself holds the placeholder is not replaced again. Example: "out/{station}-{serial}.zr" for
// station A1 with serial 123 gives "out/A1-123.zr"; an empty serial just removes "{serial}".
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

int RunStations(const StationsRequest& request, const StationCommand& run, std::ostream& out) {
    const std::vector<zr::Station> stations = PlanStationsRun(request);
    const std::vector<std::string> turns = zr::StationTurnKeys(stations);
    std::vector<StationOutcome> outcomes(stations.size());
    zr::TurnOptions options;
    // A negative --jobs is treated as 0, which runs all stations at once.
    options.jobs = static_cast<std::size_t>(std::max(request.jobs, 0));
    options.stop = [] { return InterruptSignal() != 0; };
    // started[i] stays false for each station RunInTurns did not begin because stop returned true.
    const std::vector<bool> started = zr::RunInTurns(
        turns, [&](std::size_t i) { outcomes[i] = RunOne(request, run, stations[i], out); },
        options);

    // The signal is read once, so the outcomes and the returned status name the same signal.
    const int signal = InterruptSignal();
    for (std::size_t i = 0; i < stations.size(); ++i)
        if (!started[i]) {
            outcomes[i].exit = InterruptExitStatus(signal);
            outcomes[i].messages = {"not started: stopped by signal " + std::to_string(signal)};
        }
    if (request.json)
        WriteStationsJson(out, stations, outcomes);
    else
        WriteStationsSummary(out, stations, outcomes);
    out.flush();
    // A signal outranks every station's result in the exit status, even when all stations
    // finished.
    if (signal != 0)
        return InterruptExitStatus(signal);
    return OverallExit(outcomes);
}

} // namespace zrctl
