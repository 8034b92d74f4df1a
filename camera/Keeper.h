// The keeper: every station's camera held at its golden settings, round
// after round, with no one at the PC. Serial stations wait for their device
// (the device folders are watched, so waiting costs nothing); a present
// camera and a Camera Link port are asked once every `every`. The loop is
// the same under a terminal, systemd and the Windows service: the caller
// owns the stop and reload flags.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ApplySettings.h"
#include "CameraIdentity.h"
#include "KeepResult.h"
#include "StationsFile.h"

class CCameraData;

namespace zr {

// What one round on a station came to.
struct RoundOutcome {
    std::optional<KeepResult> result; // none: a stop ended the round first
    bool refusedOpen = false;         // busy or not permitted: worth a quick retry
    std::optional<CameraIdentity> identity;
    std::string expected;          // the serial number the station expected
    std::string adopted;           // the serial number the state expects from now on
    std::vector<std::string> rows; // the keys written, not taken, or differing
    std::optional<int> rowsDiffering;
    ApplyOutcome applied; // the rows read and written, for the record
    std::string message;  // why it failed, when it did

    // "restored black_level,flip", "other camera: serial 1000009, expected 1000001", ...
    std::string Text() const;
};

// Steps of a round once the channel is open: the serial number first, then
// the rest of the identity; the station's own camera (its serial, else the
// one the state expects) gets `apply` of the golden settings; another one
// nothing, unless the station adopts new cameras and no other station
// expects it. `expectedElsewhere` says whether another station expects a
// serial number. Stops between two exchanges when the camera object's user
// interface asks to.
RoundOutcome KeepRoundOnCamera(CCameraData& camera, const Station& station,
                               const SettingsTarget& golden, const std::string& expected,
                               const std::function<bool(const std::string&)>& expectedElsewhere);

// What the keeper needs of its caller.
struct KeeperHooks {
    // One round: open the station's channel (a refused open is Busy with
    // refusedOpen, a device that is not there Lost), KeepRoundOnCamera,
    // close. Rounds of stations in different units run at once.
    std::function<RoundOutcome(
        const Station& station, const SettingsTarget& golden, const std::string& expected,
        const std::function<bool(const std::string&)>& expectedElsewhere, int round)>
        round;
    // A station's result, after its first round and whenever (result,
    // serial, rows) changed since.
    std::function<void(const Station& station, const RoundOutcome& outcome, int round)> report;
    // A line for the log: the state set aside, a stations file not taken.
    std::function<void(const std::string& text)> note;
    // The stations anew (SIGHUP); none when the file has a mistake, which
    // the hook has noted, and the old plan stays.
    std::function<std::optional<std::vector<Station>>()> reload;
    // After a reload was handled (the service manager's READY=1).
    std::function<void()> reloaded;
};

struct KeeperOptions {
    std::chrono::milliseconds every{std::chrono::minutes(10)};
    std::filesystem::path stateDir;    // empty: no state kept
    std::filesystem::path metricsPath; // empty: no metrics file
    std::string version;
};

// The golden file's bulk-write settings; std::runtime_error "FILE: why".
SettingsTarget LoadGolden(const std::string& path);

// Runs rounds until `stop` says so (a flag the service glue or a signal
// sets; rounds in progress finish their exchange first); `reload` is cleared
// when handled. Returns false
// when a metrics or state file could not be written at some point (noted).
bool RunKeeper(std::vector<Station> stations, const KeeperOptions& options,
               const KeeperHooks& hooks, const std::function<bool()>& stop,
               std::atomic<bool>& reload);

// A duration as --every takes it: a number and s, m or h; at least 1 s.
// Throws std::invalid_argument naming what is wrong.
std::chrono::milliseconds ParseEvery(const std::string& text);

} // namespace zr
