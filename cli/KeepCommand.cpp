/*
 * Runs the keep command. It plans the stations from a stations file, loads each golden file, takes
 * the state directory's lock and checks the report and metrics targets, and only then signals
 * ready and hands control to zr::RunKeeper through hooks. For each round RunKeeper asks for, the
 * Keeper makes a fresh camera object with a silent user interface and runs one recorded
 * KeepRoundOnCamera, catching stderr lines as the round's message. Report then tells the result to
 * the journal or stderr and may append one JSON report line. A lost line turns the exit status
 * into RecordError. keep --status only prints the saved state.
 */
#include "KeepCommand.h"

#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "CameraData.h"
#include "CameraSession.h"
#include "Interrupt.h"
#include "KeepResult.h"
#include "Keeper.h"
#include "KeeperMetrics.h"
#include "KeeperState.h"
#include "Message.h"
#include "ParamDescriptor.h"
#include "PortList.h"
#include "RunRecord.h"
#include "ServiceGlue.h"
#include "StationPlan.h"
#include "UserInterface.h"
#include "ZrVersion.h"
#include "platform/AppendFile.h"
#include "platform/Conventions.h"

namespace zrctl {
namespace {

namespace fs = std::filesystem;

// A round's camera object stops when zrctl is asked to and shows nothing:
// its messages become the round's.
class RoundUserInterface : public zr::IUserInterface {
public:
    // serviceStop may be null; StopRequested then depends on the interrupt signal alone.
    explicit RoundUserInterface(const std::atomic<bool>* serviceStop)
        : m_serviceStop(serviceStop) {}

    // Only the first text shown is kept, so the round reports the earliest message; the title and
    // icon are dropped.
    void ShowMessage(const std::string& text, const std::string&, zr::MessageIcon) override {
        if (message.empty())
            message = text;
    }
    bool HasProgressDisplay() const override { return false; }
    void SetStatusText(const std::string&) override {}
    // A stop is asked for when a signal arrived (InterruptSignal is non-zero) or when a service
    // stop flag was given and is set.
    bool StopRequested() const override {
        return InterruptSignal() != 0 || (m_serviceStop && *m_serviceStop);
    }

    // The round's message: the first text shown, or the first stderr line caught by the sink in
    // Round. Both paths only fill it while it is empty.
    std::string message;

private:
    const std::atomic<bool>* m_serviceStop;
};

// The first line of a text.
std::string FirstLine(const std::string& text) {
    // When there is no newline, find returns npos and substr keeps the whole text; "a\nb" gives
    // "a".
    return text.substr(0, text.find('\n'));
}

// Prints the keeper's saved state: its JSON text with --json, otherwise one line per station of
// the form "NAME RESULT[ ROWS] serial=S channel=C time=T", where an empty serial prints as "-".
int PrintStatus(const KeepRequest& request, std::ostream& out) {
    if (request.stateDir.empty())
        throw UsageError("keep --status needs --state DIR");
    zr::KeeperState state;
    // A state that cannot be read is reported as a file error on state.json inside the state
    // directory.
    try {
        state = zr::ReadKeeperState(request.stateDir);
    } catch (const zr::KeeperStateError& e) {
        throw FileError((fs::path(request.stateDir) / "state.json").string(), e.what());
    }
    if (request.json) {
        out << zr::KeeperStateText(state);
        return 0;
    }
    for (const auto& [name, s] : state.stations) {
        std::string rows;
        // Rows {"r1","r2"} become " r1,r2": a space before the first row and commas between the
        // rest; no rows add nothing.
        for (const std::string& row : s.rows)
            rows += (rows.empty() ? " " : ",") + row;
        out << name << ' ' << s.result << rows << " serial=" << (s.serial.empty() ? "-" : s.serial)
            << " channel=" << s.channel << " time=" << s.time << '\n';
    }
    return 0;
}

// The plan of the keeper: the core's plan of a command that writes, with
// every station's golden file, and each station on its own port or Camera
// Link port (one found by a scan would have every port opened, and its DTR
// pulsed, at each round). No device is opened.
std::vector<zr::Station> KeeperPlan(const KeepRequest& request) {
    // Any stations-file error or invalid argument raised while planning is turned into a usage
    // error.
    try {
        const zr::StationsFile file =
            zr::LoadStationsFile(request.stationsFile, request.relativeTo);
        zr::StationPlanRequest plan;
        plan.only = request.only;
        plan.command = "keep";
        plan.writes = true;
        plan.usesGolden = true;
        // Stations are not found by scanning. The rule below refuses any station that has no
        // channel of its own and returns the reason why; an empty text lets the station pass.
        plan.locate = false;
        plan.rules.push_back([](const zr::Station& s) -> std::string {
            if (s.HasChannel())
                return {};
            return "has only a serial: keep would scan every port (and pulse its DTR) at each "
                   "round; give its port or cl-lib";
        });
        std::vector<zr::Station> stations = zr::PlanStations(file, plan);
        // vetPlan, when set, is an extra check by the caller over the planned stations before they
        // are used.
        if (request.vetPlan)
            request.vetPlan(stations);
        return stations;
    } catch (const zr::StationsFileError& e) {
        throw UsageError(e.what());
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

// Checks that a file can take lines (the report) or be made beside (the
// metrics), as --log targets are checked: exit 3 when not.
void CheckTargets(const KeepRequest& request) {
    // The report target is opened for appending and probed for writing; a failure becomes a file
    // error with the platform's text.
    if (!request.connection.reportPath.empty()) {
        zr::platform::AppendFile report;
        if (!report.Open(request.connection.reportPath) || !report.CheckWritable())
            throw FileError(request.connection.reportPath,
                            "cannot write the report: " + report.ErrorText());
    }
    if (!request.metricsPath.empty())
        CheckMetricsTarget(request.metricsPath);
}

// Carries out and reports the rounds that RunKeeper asks for. It holds the request by reference,
// so the request must outlive it. It also remembers whether any report line was lost.
class Keeper {
public:
    explicit Keeper(const KeepRequest& request) : m_request(request) {}

    // Runs one round for a station and returns its outcome. A CliError from opening the channel
    // becomes a result in the outcome instead of escaping.
    zr::RoundOutcome Round(const zr::Station& station, const zr::SettingsTarget& golden,
                           const std::string& expected,
                           const std::function<bool(const std::string&)>& elsewhere, int round) {
        ConnectionOptions c = m_request.connection.ForStation(station);
        c.waitForZrctl = false; // a port in use is busy for this round, at once
        RoundUserInterface ui(m_request.stop);
        // A new camera object for each round, so nothing held by an earlier round's object carries
        // over.
        auto camera = std::make_unique<CCameraData>();
        camera->SetUserInterface(&ui);
        c.reportPath.clear(); // the report has a line only when the result changed (Report)
        zr::RoundOutcome outcome;
        // The camera's and the record's messages are the round's, not stderr's.
        const ScopedThreadStderr quiet([&ui](const std::string& line) {
            if (ui.message.empty())
                ui.message = line.starts_with(kMessagePrefix) ? line.substr(7) : line;
        });
        try {
            RunRecorded(c, [&] {
                if (RunRecord* record = CurrentRecord())
                    record->SetRunTag(RunTag(round));
                try {
                    // A CliError thrown here is taken to mean the channel did not open; the open
                    // error recorded on the camera object decides the result.
                    CameraSession session(*camera, c);
                    outcome = zr::KeepRoundOnCamera(*camera, station, golden, expected, elsewhere);
                } catch (const CliError& e) {
                    outcome.message = FirstLine(e.what()); // why the port did not open
                    // When stopped by a signal, outcome.result stays empty and the run ends as a
                    // camera failure.
                    if (InterruptSignal() != 0)
                        return ExitCode::CameraFailure; // stopped before a result
                    // Busy or PermissionDenied counts as a refused open with the Busy result,
                    // NotFound gives Lost, and any other error gives CameraFailure.
                    const zr::SerialOpenError error = camera->LastOpenError();
                    outcome.refusedOpen = error == zr::SerialOpenError::Busy ||
                                          error == zr::SerialOpenError::PermissionDenied;
                    outcome.result = outcome.refusedOpen ? zr::KeepResult::Busy
                                     : error == zr::SerialOpenError::NotFound
                                         ? zr::KeepResult::Lost
                                         : zr::KeepResult::CameraFailure;
                }
                // A message from the exception wins; otherwise the first line the camera object or
                // stderr gave is used.
                if (outcome.message.empty())
                    outcome.message = FirstLine(ui.message);
                // Without a result the record gets no result set, and the recorded run ends as a
                // camera failure.
                if (!outcome.result)
                    return ExitCode::CameraFailure;
                if (RunRecord* record = CurrentRecord())
                    record->SetResult(outcome.Text(), zr::KeepResultExit(*outcome.result));
                // The recorded run's exit status is the one KeepResultExit maps the result to.
                return static_cast<ExitCode>(zr::KeepResultExit(*outcome.result));
            });
        } catch (const CliError& e) {
            // The log could not be written for this round.
            if (outcome.message.empty())
                outcome.message = e.what();
        }
        // The caller gets the outcome even when the recorded run threw; then the exception text
        // becomes the message if none was set.
        return outcome;
    }

    // outcome.result must hold a value: it is dereferenced without a check here. The result is
    // told first; a report line follows only when a report path is set.
    void Report(const zr::Station& station, const zr::RoundOutcome& outcome, int round) {
        const std::string text = station.name + ": " + outcome.Text();
        const std::string serial = outcome.identity ? outcome.identity->serial : std::string();
        if (m_journal)
            SendToJournal(zr::KeepJournalFields(text, *outcome.result, station.name, serial));
        else
            Tell(text);
        if (m_request.connection.reportPath.empty())
            return;
        // Each line opens the report anew, so a rotated file needs no signal.
        ConnectionOptions c = m_request.connection.ForStation(station);
        // The report's record writes no log; only its JSON line is used.
        c.logPath.clear();
        RunRecord record(c);
        record.SetRunTag(RunTag(round));
        record.KeepReportBack();
        // A failure to open the record is ignored, and the line is still built and appended below.
        try {
            record.Open();
        } catch (const CliError&) {
        }
        if (outcome.identity)
            record.Identified(*outcome.identity);
        record.SetResult(outcome.Text(), zr::KeepResultExit(*outcome.result));
        // With OnDrift::Report the rows listed are those differing from the file, marked "file";
        // otherwise they are the rows written, marked "sent".
        const bool check = station.onDrift == zr::OnDrift::Report;
        for (const zr::ZrDifference& d :
             check ? outcome.applied.differing : outcome.applied.written)
            record.Row({zr::ParamKey(d.index), check ? "file" : "sent", d.expected, d.actual});
        if (!outcome.message.empty())
            record.Told(outcome.message);
        record.Finish(zr::KeepResultExit(*outcome.result));
        zr::platform::AppendFile report;
        // The append's stop callback never stops. A failure to open, append or sync marks the
        // record lost, so RunKeep exits with RecordError (5).
        if (!report.Open(c.reportPath) ||
            !report.Append(record.TakeReportLine(), [] { return false; }) || !report.Sync()) {
            Tell(c.reportPath + ": a report line could not be written: " + report.ErrorText());
            m_recordLost = true;
        }
    }

    // With the journal, notes go out at priority 4 under the zrctl identifier; otherwise they are
    // told on stderr.
    void Note(const std::string& text) {
        if (m_journal)
            SendToJournal({{"MESSAGE", text}, {"PRIORITY", "4"}, {"SYSLOG_IDENTIFIER", "zrctl"}});
        else
            Tell(text);
    }

    bool RecordLost() const { return m_recordLost; }

private:
    // Tags a record as "[PID:ROUND]", so process 4242 in round 3 gives "[4242:3]".
    static std::string RunTag(int round) {
        std::string tag = "[";
        tag.append(std::to_string(zr::platform::ProcessId()))
            .append(":")
            .append(std::to_string(round))
            .append("]");
        return tag;
    }

    const KeepRequest& m_request;
    // Decided once, when the keeper is built.
    const bool m_journal = StderrIsJournal();
    // Set by Report and read by RunKeep after RunKeeper returns; being atomic makes a set and a
    // read on different threads well defined.
    std::atomic<bool> m_recordLost{false};
};

} // namespace

// Requires a .prom extension. It then shows that the folder takes files by writing an empty hidden
// probe beside the target and removing it, without touching the target itself. For example,
// /m/zr.prom is probed as /m/.zr.prom.probe.
void CheckMetricsTarget(const std::string& target) {
    const fs::path path(target);
    if (path.extension() != ".prom")
        throw UsageError("--metrics " + target +
                         ": node_exporter reads only files that end in .prom");
    // The file as it is now stays; a probe beside it shows the folder takes
    // files.
    std::string probeName = ".";
    probeName.append(path.filename().string()).append(".probe");
    const fs::path probe = path.parent_path() / probeName;
    if (std::string error = zr::WriteMetricsFile(probe, ""); !error.empty())
        throw FileError(target, "cannot write the metrics: " + error);
    std::error_code ignored;
    // A probe that cannot be removed is not an error.
    fs::remove(probe, ignored);
}

// Every check that can refuse the run (arguments, plan, golden files, lock, targets) comes before
// NotifyReady, so a refused run never reports ready.
int RunKeep(const KeepRequest& request, std::ostream& out) {
    if (request.status)
        return PrintStatus(request, out);
    if (request.stationsFile.empty())
        throw UsageError("keep needs --stations FILE (or --state DIR --status)");
    zr::KeeperOptions options;
    try {
        options.every = zr::ParseEvery(request.every);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    std::vector<zr::Station> stations = KeeperPlan(request);
    // Each golden file is loaded once only to show that it reads; the values are discarded, and a
    // failure becomes a file error.
    for (const zr::Station& s : stations) {
        try {
            zr::LoadGolden(s.golden);
        } catch (const std::runtime_error& e) {
            throw FileError(e.what());
        }
    }
    std::unique_ptr<zr::KeeperStateLock> lock;
    if (!request.stateDir.empty()) {
        std::error_code error;
        // The state directory is created when missing; the lock below lives until RunKeep returns.
        fs::create_directories(request.stateDir, error);
        if (error)
            throw FileError(request.stateDir, error.message());
        lock = std::make_unique<zr::KeeperStateLock>(request.stateDir);
        // Another keeper holding this directory is a camera error that names the holder.
        if (!lock->Held())
            throw CameraError(request.stateDir + " is kept by another keeper (" + lock->Holder() +
                              ")");
    }
    CheckTargets(request);
    options.stateDir = request.stateDir;
    options.metricsPath = request.metricsPath;
    options.version = ZR_VERSION;

    // The hooks capture keeper and request by reference, so they must not run after RunKeep
    // returns.
    Keeper keeper(request);
    zr::KeeperHooks hooks;
    hooks.round = [&keeper](const zr::Station& s, const zr::SettingsTarget& golden,
                            const std::string& expected,
                            const std::function<bool(const std::string&)>& elsewhere, int round) {
        return keeper.Round(s, golden, expected, elsewhere, round);
    };
    hooks.report = [&keeper](const zr::Station& s, const zr::RoundOutcome& o, int round) {
        keeper.Report(s, o, round);
    };
    hooks.note = [&keeper](const std::string& text) { keeper.Note(text); };
    // A reload plans the stations and loads their golden files again. On any exception it notes
    // the error and returns nullopt, so the current stations stay as they were.
    hooks.reload = [&request, &keeper]() -> std::optional<std::vector<zr::Station>> {
        NotifyReloading();
        try {
            std::vector<zr::Station> plan = KeeperPlan(request);
            for (const zr::Station& s : plan)
                zr::LoadGolden(s.golden);
            return plan;
        } catch (const std::exception& e) {
            keeper.Note(std::string(e.what()) + "; the stations stay as they were");
            return std::nullopt;
        }
    };
    hooks.reloaded = [] { NotifyReady(); };
    // The caller's reload flag is used when given, otherwise a local one; hangUp is bound to that
    // flag while it lives.
    std::atomic<bool> ownReload{false};
    std::atomic<bool>& reload = request.reload ? *request.reload : ownReload;
    const ReloadSignal hangUp(reload);
    NotifyReady();
    const std::atomic<bool>* serviceStop = request.stop;
    // The stop test matches RoundUserInterface::StopRequested, so RunKeeper and the running round
    // see the same stop.
    zr::RunKeeper(
        std::move(stations), options, hooks,
        [serviceStop] { return InterruptSignal() != 0 || (serviceStop && *serviceStop); }, reload);
    NotifyStopping();
    // The exit status is 0 unless a report line was lost.
    return keeper.RecordLost() ? static_cast<int>(ExitCode::RecordError) : 0;
}

} // namespace zrctl
