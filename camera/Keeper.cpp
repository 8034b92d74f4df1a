/*
 * Runs the keeper: a loop that, for each planned station, reads the camera's identity rows,
 * decides whether it is the station's camera, and writes back or reports drift from the station's
 * golden settings. KeeperLoop holds one Kept per station with its schedule, device node, retry
 * state and metrics. Run applies reloads, watches serial device nodes for arrivals and departures,
 * and runs due rounds in turns through the round hook. Publish then writes the state and metrics
 * files, and Say hands changed outcomes to the report hook. The shared KeeperState carries serials
 * adopted by stations with none configured, which Expected and ExpectedElsewhere consult.
 */
#include "Keeper.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <stdexcept>
#include <tuple>

#include "CameraData.h"
#include "Channel.h"
#include "DeviceWatch.h"
#include "KeeperMetrics.h"
#include "KeeperState.h"
#include "ParamDescriptor.h"
#include "PortList.h"
#include "StationPlan.h"
#include "TurnRunner.h"
#include "UserInterface.h"
#include "ZrLoadSave.h"
#include "platform/LocalTime.h"

namespace zr {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Joins with commas and no spaces; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : ",") + w;
    return text;
}

std::vector<std::string> Keys(const std::vector<ZrDifference>& rows) {
    std::vector<std::string> keys;
    for (const ZrDifference& d : rows)
        keys.push_back(ParamKey(d.index));
    return keys;
}

std::string ChannelOf(const Station& station) {
    return ChannelName(StationChannel(station));
}

// A refused open is tried again this soon after an arrival: a fresh device
// node is root's for a moment, and other programs may probe it.
constexpr milliseconds kRetries[] = {milliseconds(500), milliseconds(1000), milliseconds(2000),
                                     milliseconds(4000)};
// The retries above are used only within this window after a device's arrival; a refused open
// later than that waits a full interval.
constexpr milliseconds kArrivalWindow{5000};
// The longest the loop sleeps before it looks at its flags again.
constexpr milliseconds kLookAtFlags{250};

// Per-station schedule and memory. due is the next round, arrival and retries drive the short
// retries after an arrival, and reported and last suppress repeating an outcome. node is the
// device last seen, and is used only for serial stations.
struct Kept {
    Station station;
    SettingsTarget golden;
    bool serialDevice = false;
    DeviceNode node;
    Clock::time_point due;
    std::optional<Clock::time_point> arrival;
    std::size_t retries = 0;
    bool reported = false;
    // The word, serial and row keys of the last recorded outcome; an outcome is said again only
    // when this tuple changes.
    std::tuple<std::string, std::string, std::vector<std::string>> last;
    StationMetrics metrics;
};

} // namespace

// An empty result means the round was stopped. Example: OtherCamera with serial 123 and nothing
// expected reads "other camera: serial 123, expected none; add serial = 123".
std::string RoundOutcome::Text() const {
    if (!result)
        return "stopped";
    const std::string word = KeepResultWord(*result);
    const std::string serial = identity ? identity->serial : std::string();
    switch (*result) {
    case KeepResult::Restored:
    case KeepResult::NotTaken:
    case KeepResult::Differs:
        return word + " " + Join(rows);
    case KeepResult::Replaced:
        return word + " " + expected + " " + serial;
    case KeepResult::OtherCamera:
        return word + ": serial " + serial + ", expected " +
               (expected.empty() ? "none; add serial = " + serial : expected);
    case KeepResult::Busy:
    case KeepResult::Lost:
    case KeepResult::CameraFailure:
        return message.empty() ? word : word + ": " + message;
    case KeepResult::Kept:
        break;
    }
    return word;
}

// Throws when the file does not load, prefixing the path only when programMessage is set. Only the
// rows in ComparedRows go into the target, each taken from the loaded values at its own index.
SettingsTarget LoadGolden(const std::string& path) {
    const ZrLoadResult loaded = LoadZrFile(path);
    if (!loaded.ok)
        throw std::runtime_error(loaded.programMessage ? path + ": " + loaded.error : loaded.error);
    SettingsTarget target;
    for (int row : ComparedRows())
        target.Set(row, loaded.values[static_cast<std::size_t>(row)]);
    return target;
}

RoundOutcome KeepRoundOnCamera(CCameraData& camera, const Station& station,
                               const SettingsTarget& golden, const std::string& expected,
                               const std::function<bool(const std::string&)>& expectedElsewhere) {
    RoundOutcome outcome;
    outcome.expected = expected;
    // A stop leaves result empty, which Text reports as "stopped" and RunRounds skips. Any other
    // negative result becomes CameraFailure with the camera's error text.
    auto failed = [&](int result) {
        if (result != CCameraData::STOPPED) {
            outcome.result = KeepResult::CameraFailure;
            outcome.message = camera.GetErrorText();
        }
        return outcome;
    };
    // The serial number first: nothing else is asked of a camera before it
    // is known whose it is.
    std::vector<int> rows;
    // Serial rows (from PI_SERIAL_FIRST up to, not including, PI_VERSION_FIRST) come first. The
    // rest of the info range follows with those rows skipped, so no row is read twice.
    for (int row = PI_SERIAL_FIRST; row < PI_VERSION_FIRST; ++row)
        rows.push_back(row);
    for (int row = PI_INFO_FIRST; row <= PI_INFO_LAST; ++row)
        if (row < PI_SERIAL_FIRST || row >= PI_VERSION_FIRST)
            rows.push_back(row);
    for (int row : rows) {
        if (StopRequested(camera.UserInterface()))
            return failed(CCameraData::STOPPED);
        if (const int result = camera.ReadParam(row); result < 0)
            return failed(result);
    }
    const CameraIdentity identity = IdentityOf(camera);
    outcome.identity = identity;
    // own needs a non-empty expected serial. Otherwise the camera is adopted only when the station
    // applies settings to new cameras, has no configured serial, and no other station expects this
    // serial. If any of these fails, the result is OtherCamera and nothing is written.
    const bool own = !expected.empty() && identity.serial == expected;
    if (!own && (station.onNewCamera != OnNewCamera::Apply || !station.serial.empty() ||
                 expectedElsewhere(identity.serial))) {
        outcome.result = KeepResult::OtherCamera;
        return outcome;
    }

    const bool reportOnly = station.onDrift == OnDrift::Report;
    // reportOnly carries the station's on-drift = report into ApplySettings; the identity just
    // read is passed along with it.
    const ApplyOutcome applied = ApplySettings(camera, golden, reportOnly, &identity);
    outcome.applied = applied;
    if (!applied.Completed())
        return failed(applied.result);
    outcome.adopted = identity.serial;
    outcome.rowsDiffering = static_cast<int>(applied.differing.size());
    // Order of precedence: rows that did not take outrank drift in report mode, which outranks a
    // replacement. A replacement whose writes did not take therefore reports NotTaken.
    if (!applied.notTaken.empty()) {
        outcome.result = KeepResult::NotTaken;
        for (int row : applied.notTaken)
            outcome.rows.push_back(ParamKey(row));
    } else if (reportOnly && !applied.differing.empty()) {
        outcome.result = KeepResult::Differs;
        outcome.rows = Keys(applied.differing);
    } else if (!own && !expected.empty()) {
        outcome.result = KeepResult::Replaced;
        outcome.rows = Keys(applied.written);
    } else {
        outcome.result = applied.written.empty() ? KeepResult::Kept : KeepResult::Restored;
        outcome.rows = Keys(applied.written);
    }
    return outcome;
}

// Accepts 1 to 9 digits followed by exactly s, m or h. The digit cap keeps stoll and the hour
// multiplication well inside a long long. Examples: "90m" gives 5400 s; "0s" passes the format but
// is refused as under 1 s; "10 m" and "1.5h" fail the unit check.
std::chrono::milliseconds ParseEvery(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    const std::string unit = text.substr(digits);
    if (digits == 0 || digits > 9 || (unit != "s" && unit != "m" && unit != "h"))
        throw std::invalid_argument("--every " + text +
                                    ": a whole number and s, m or h (10m, 30s, 1h)");
    const long long count = std::stoll(text.substr(0, digits));
    const long long seconds = unit == "s" ? count : unit == "m" ? count * 60 : count * 3600;
    if (seconds < 1)
        throw std::invalid_argument("--every " + text + " is less than 1s");
    return std::chrono::seconds(seconds);
}

namespace {

class KeeperLoop {
public:
    KeeperLoop(const KeeperOptions& options, const KeeperHooks& hooks)
        : m_options(options), m_hooks(hooks), m_watch(DeviceDir()) {}

    // Rebuilds the station list. A station whose name and channel are unchanged carries over its
    // schedule, node, retry state, last report and metrics; a new or rechannelled station is due
    // at once.
    void Plan(std::vector<Station> stations) {
        std::map<std::string, Kept> previous;
        for (Kept& k : m_kept)
            previous.emplace(k.station.name, std::move(k));
        m_kept.clear();
        const Clock::time_point now = Clock::now();
        for (Station& s : stations) {
            Kept k;
            auto it = previous.find(s.name);
            if (it != previous.end() && ChannelOf(it->second.station) == ChannelOf(s)) {
                k = std::move(it->second); // its story goes on
            } else {
                k.due = now;
                k.node = {};
            }
            // The golden file is read again on every plan, also for carried-over stations, so
            // edits to it take effect on a reload.
            k.golden = LoadGolden(s.golden);
            k.station = std::move(s);
            // A station without a Camera Link library is a serial device; only these are watched
            // for device nodes.
            k.serialDevice = k.station.clLibrary.empty();
            k.metrics.station = k.station.name;
            k.metrics.channel = ChannelOf(k.station);
            // A new name gets its node now, so a device already plugged in is not taken for an
            // arrival. A known name whose channel changed keeps an empty node, so LookAtDevices
            // sees its device as just arrived.
            if (k.serialDevice && it == previous.end())
                k.node = LookAtDevice(k.station.port);
            m_kept.push_back(std::move(k));
        }
    }

    // Without a state directory nothing is loaded. A state file set aside is noted through the
    // hook, and the start goes on.
    void LoadState() {
        if (m_options.stateDir.empty())
            return;
        LoadedKeeperState loaded = LoadKeeperState(m_options.stateDir);
        if (!loaded.setAside.empty())
            m_hooks.note(loaded.setAside);
        m_state = std::move(loaded.state);
    }

    // Each pass applies a pending reload, looks at device nodes, runs due rounds, then publishes
    // and reports them. It waits at most kLookAtFlags or until the next due time, so stop and
    // reload are seen within 250 ms. Returns false once any state or metrics write has failed.
    bool Run(const std::function<bool()>& stop, std::atomic<bool>& reload) {
        int round = 0;
        while (!stop()) {
            // exchange clears the flag as it reads it, so a request that arrives during the reload
            // stays set for the next pass.
            if (reload.exchange(false)) {
                // When reload() returns nothing, the plan stays; reloaded is called either way.
                if (std::optional<std::vector<Station>> stations = m_hooks.reload()) {
                    try {
                        Plan(std::move(*stations));
                    } catch (const std::exception& e) {
                        m_hooks.note(std::string(e.what()) + "; the stations stay as they were");
                    }
                }
                if (m_hooks.reloaded)
                    m_hooks.reloaded();
            }
            LookAtDevices();
            std::vector<std::size_t> due = Due();
            if (!due.empty()) {
                RunRounds(due, ++round, stop);
                Publish();
                Say();
            }
            if (stop())
                break;
            m_watch.Wait(std::min(kLookAtFlags, UntilNextDue()));
        }
        return m_filesWritten;
    }

private:
    // Arrivals, departures and replacements of the serial stations' devices.
    void LookAtDevices() {
        const Clock::time_point now = Clock::now();
        bool changed = false;
        for (Kept& k : m_kept) {
            if (!k.serialDevice)
                continue;
            // A present node that changed is recorded Lost, even when another device took its
            // place. A present new node starts an arrival: it is due now with a fresh retry count.
            const DeviceNode node = LookAtDevice(k.station.port);
            if (node == k.node)
                continue;
            if (k.node.present) { // gone, or another device in its place
                RoundOutcome lost;
                lost.result = KeepResult::Lost;
                Record(k, lost, 0);
                changed = true;
            }
            k.node = node;
            if (node.present) {
                k.arrival = now;
                k.retries = 0;
                k.due = now;
            }
        }
        // Publishing at once lets a departure reach the state, the metrics and the report without
        // waiting for a round.
        if (changed) {
            Publish();
            Say();
        }
    }

    // Example: a serial station whose device is absent is due once and recorded Lost. It is not
    // due again until a node appears, because LookAtDevices then sets due to now.
    std::vector<std::size_t> Due() const {
        std::vector<std::size_t> due;
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < m_kept.size(); ++i) {
            const Kept& k = m_kept[i];
            // An absent device waits for its arrival, but is said once.
            if (k.due <= now && (!k.serialDevice || k.node.present || !k.reported))
                due.push_back(i);
        }
        return due;
    }

    // Absent serial stations are left out so they cannot keep the wait at zero. The result is at
    // most every, and a due time already past gives 0.
    milliseconds UntilNextDue() const {
        const Clock::time_point now = Clock::now();
        milliseconds next = m_options.every;
        for (const Kept& k : m_kept)
            if (!k.serialDevice || k.node.present)
                next = std::min(next, std::chrono::duration_cast<milliseconds>(k.due - now));
        return std::max(next, milliseconds(0));
    }

    // A serial counts as expected elsewhere when another station configures it, or when another
    // station with none configured adopted it in the saved state.
    bool ExpectedElsewhere(const std::string& station, const std::string& serial) const {
        for (const Kept& k : m_kept) {
            if (k.station.name == station)
                continue;
            if (k.station.serial == serial)
                return true;
            auto it = m_state.stations.find(k.station.name);
            if (k.station.serial.empty() && it != m_state.stations.end() &&
                it->second.serial == serial)
                return true;
        }
        return false;
    }

    // A configured serial wins over an adopted one; the result is empty when there is neither.
    std::string Expected(const Kept& k) const {
        if (!k.station.serial.empty())
            return k.station.serial;
        auto it = m_state.stations.find(k.station.name);
        return it == m_state.stations.end() ? std::string() : it->second.serial;
    }

    // The due stations' rounds, in units that may run at once: those on one
    // Camera Link library one after another.
    void RunRounds(const std::vector<std::size_t>& due, int round,
                   const std::function<bool()>& stop) {
        std::vector<Station> stations;
        for (std::size_t i : due)
            stations.push_back(m_kept[i].station);
        // Stations with equal turn keys run one after another. ran[j] is false for a station that
        // did not run, and such a station is skipped below.
        const std::vector<std::string> turns = StationTurnKeys(stations);
        std::vector<RoundOutcome> outcomes(due.size());
        TurnOptions options;
        options.stop = stop;
        const std::vector<bool> ran = RunInTurns(
            turns,
            [&](std::size_t j) {
                const Kept& k = m_kept[due[j]];
                // The device left between the look and the round: the result is Lost without
                // calling the hook.
                if (k.serialDevice && !k.node.present) {
                    outcomes[j].result = KeepResult::Lost;
                    return;
                }
                const std::string name = k.station.name;
                try {
                    // An exception from the hook becomes CameraFailure with its text, so one
                    // station's fault does not end the loop.
                    outcomes[j] = m_hooks.round(
                        k.station, k.golden, Expected(k),
                        [this, name](const std::string& serial) {
                            return ExpectedElsewhere(name, serial);
                        },
                        round);
                } catch (const std::exception& e) {
                    outcomes[j].result = KeepResult::CameraFailure;
                    outcomes[j].message = e.what();
                }
            },
            options);
        const Clock::time_point now = Clock::now();
        for (std::size_t j = 0; j < due.size(); ++j) {
            if (!ran[j] || !outcomes[j].result)
                continue; // stopped before a result: nothing to say
            Kept& k = m_kept[due[j]];
            const RoundOutcome& o = outcomes[j];
            // Each recorded round schedules the next one a full interval later. A refused open
            // within 5 s of arrival instead retries after 0.5, 1, 2 and then 4 s, at most four
            // times.
            k.due = now + m_options.every;
            if (o.refusedOpen && k.arrival && now - *k.arrival < kArrivalWindow &&
                k.retries < std::size(kRetries))
                k.due = now + kRetries[k.retries++];
            Record(k, o, round);
        }
    }

    // Updates the station's metrics and saved state from one outcome, and queues it for Say when
    // it differs from the last one said.
    void Record(Kept& k, const RoundOutcome& o, int round) {
        const KeepResult result = *o.result;
        StationMetrics& m = k.metrics;
        // present is false for lost, busy and camera failure; every other result means a camera
        // answered.
        m.present = result != KeepResult::Lost && result != KeepResult::Busy &&
                    result != KeepResult::CameraFailure;
        if (o.identity) {
            m.serial = o.identity->serial;
            m.model = o.identity->model;
            m.version = o.identity->version;
        }
        if (result == KeepResult::Lost)
            m.serial.reset();
        m.expected = result != KeepResult::OtherCamera;
        switch (result) {
        case KeepResult::Kept:
        case KeepResult::Restored:
        case KeepResult::Replaced:
            m.settingsMatch = true;
            break;
        case KeepResult::NotTaken:
        case KeepResult::OtherCamera:
        case KeepResult::Differs:
            m.settingsMatch = false;
            break;
        case KeepResult::Lost:
            m.settingsMatch.reset();
            break;
        // Busy and CameraFailure leave settingsMatch as it was, since nothing was compared.
        default:
            break;
        }
        if (o.rowsDiffering)
            m.rowsDiffering = o.rowsDiffering;
        m.restores += result == KeepResult::Restored ? 1 : 0;
        m.replacements += result == KeepResult::Replaced ? 1 : 0;
        m.failures += result == KeepResult::CameraFailure || result == KeepResult::NotTaken ? 1 : 0;

        StationState& state = m_state.stations[k.station.name];
        state.channel = ChannelOf(k.station);
        // An adopted serial is saved only for a station with none configured; a configured serial
        // is always written over the state.
        if (!o.adopted.empty() && k.station.serial.empty())
            state.serial = o.adopted;
        else if (!k.station.serial.empty())
            state.serial = k.station.serial;
        state.result = KeepResultWord(result);
        state.rows = o.rows;
        state.time = platform::IsoLocalTime(std::chrono::system_clock::now());
        m_stateChanged = true;

        const std::string serial = o.identity ? o.identity->serial : std::string();
        auto now = std::make_tuple(std::string(KeepResultWord(result)), serial, o.rows);
        // Example: the same "kept" with the same serial and rows is said only on the station's
        // first record. A new serial or a new row list is said again.
        if (!k.reported || now != k.last)
            m_said.push_back({k.station, o, round});
        k.reported = true;
        k.last = now;
    }

    // What is said is in the state and the metrics already.
    void Say() {
        for (const Said& s : m_said)
            m_hooks.report(s.station, s.outcome, s.round);
        m_said.clear();
    }

    // State is saved only when a record changed it, and only for stations in the current plan;
    // metrics are rewritten on every call. A failed write is noted and makes Run return false, but
    // the loop goes on.
    void Publish() {
        if (!m_options.stateDir.empty() && m_stateChanged) {
            // Stations no longer in the plan are left out.
            KeeperState kept;
            for (const Kept& k : m_kept)
                if (auto it = m_state.stations.find(k.station.name); it != m_state.stations.end())
                    kept.stations.insert(*it);
            if (std::string error = SaveKeeperState(m_options.stateDir, kept); !error.empty()) {
                m_hooks.note(error);
                m_filesWritten = false;
            }
            m_stateChanged = false;
        }
        if (m_options.metricsPath.empty())
            return;
        std::vector<StationMetrics> metrics;
        for (const Kept& k : m_kept)
            metrics.push_back(k.metrics);
        const KeeperMetrics keeper{static_cast<double>(std::time(nullptr)), m_options.version};
        if (std::string error =
                WriteMetricsFile(m_options.metricsPath, MetricsText(metrics, keeper));
            !error.empty()) {
            m_hooks.note(error);
            m_filesWritten = false;
        }
    }

    // References to RunKeeper's arguments, which outlive the loop because the loop lives inside
    // RunKeeper.
    const KeeperOptions& m_options;
    const KeeperHooks& m_hooks;
    DeviceWatch m_watch;
    std::vector<Kept> m_kept;
    KeeperState m_state;
    bool m_stateChanged = false;
    bool m_filesWritten = true;
    struct Said {
        Station station;
        RoundOutcome outcome;
        int round;
    };
    std::vector<Said> m_said;
};

} // namespace

// State is loaded before the first plan and before any round consults it. Unlike a reload, a
// golden file that fails to load at the start throws out of RunKeeper.
bool RunKeeper(std::vector<Station> stations, const KeeperOptions& options,
               const KeeperHooks& hooks, const std::function<bool()>& stop,
               std::atomic<bool>& reload) {
    KeeperLoop loop(options, hooks);
    loop.LoadState();
    loop.Plan(std::move(stations));
    return loop.Run(stop, reload);
}

} // namespace zr
