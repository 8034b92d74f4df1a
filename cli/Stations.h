// zrctl --stations: a command run on the stations of a stations file. The
// plan (StationsPlan.h) is checked before any station starts, the stations
// run in turns (zr::RunInTurns), and the summary (StationsReport.h) is
// written from each station's outcome.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "StationsFile.h"

namespace zrctl {

// One command run on the stations of a stations file.
struct StationsRequest {
    std::string file;              // --stations
    std::string relativeTo;        // --relative-to: the folder of relative golden files
    std::vector<std::string> only; // --station NAME, in the order given; empty: all
    int jobs = 0;                  // --jobs: stations at once; 0: all
    std::string command;
    CommandTraits traits;
    // The output paths given (-o, --backup): each must hold {station} or
    // {serial}, or every station would write the same file.
    std::vector<std::pair<std::string, std::string>> outputPaths; // option, path
    std::string fileGiven; // the command's FILE; empty: each station's golden
    bool json = false;
    ConnectionOptions connection; // --trace, --log: for every station
};

// Runs the command on one station, with the station's own context: its
// channel, camera object and results. Returns the exit status or throws
// CliError, as the commands do.
using StationCommand =
    std::function<ExitCode(const CommandContext& ctx, const zr::Station& station)>;

// Checks the plan before any station starts (exit 2), runs the command on
// the stations, at most `jobs` at once and those on one Camera Link library
// one after another, then prints the summary. Returns the exit status.
int RunStations(const StationsRequest& request, const StationCommand& run, std::ostream& out);

// A path with the station's name in place of {station} and its serial
// number in place of {serial}.
std::string StationPath(const std::string& path, const zr::Station& station);

} // namespace zrctl
