// The plan of a run on the stations of a stations file: which stations run
// and on which channel, after every check that keeps one camera from getting
// another station's settings. zrctl, the Python module and the keeper all
// plan through here, before any station starts.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Channel.h"
#include "StationsFile.h"

namespace zr {

// A check of the caller's own on each station, made before any channel is
// looked for: why the station may not run, or empty.
using StationRule = std::function<std::string(const Station&)>;

struct StationPlanRequest {
    std::vector<std::string> only;       // station names, in the order given; empty: all
    std::string command = "the command"; // names the command in messages
    // The command writes to the camera: a station without `serial` needs a
    // port name that stays with its adapter (IsStablePortName).
    bool writes = false;
    // The command's file is each station's golden file: every station needs one.
    bool usesGolden = false;
    // Output paths (option, path): each must hold {station} or {serial}, or
    // every station would write the same file.
    std::vector<std::pair<std::string, std::string>> outputPaths;
    // Find the channels of the stations given by serial number only, in one
    // scan; false opens no device at all (those stations keep no channel).
    bool locate = true;
    std::vector<StationRule> rules;
};

// The stations to run, in file order (or the order of `only`), each with its
// channel. A mistake in the file or the plan is a StationsFileError with the
// station's line (its golden line for a golden file that cannot be used); a
// request that does not fit the file (a name not in it, an output path for
// every station) is std::invalid_argument. Checks: the file has stations;
// output paths; golden files present, readable and .zr files; a serial
// number for two stations; the write rule; the caller's rules; then, after
// the scan, two stations on one device (links followed) or one Camera Link
// port.
std::vector<Station> PlanStations(const StationsFile& file, const StationPlanRequest& request);

// Whether a serial port's name stays with its adapter whatever is plugged in
// meanwhile: only a name under DeviceDir()/serial/by-id/. A kernel name, a
// by-path name or a link of one's own may reach another camera.
bool IsStablePortName(const std::string& port);

// The turns the stations run in (see RunInTurns): each one's Camera Link
// library as the loader finds it, links followed; empty for a serial device.
std::vector<std::string> StationTurnKeys(const std::vector<Station>& stations);

// The channel a station's camera is on (a serial-only station's once found).
Channel StationChannel(const Station& station);

} // namespace zr
