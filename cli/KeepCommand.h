#pragma once

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CameraSession.h"
#include "CliError.h"
#include "StationsFile.h"

namespace zrctl {

// zrctl --stations FILE keep ..., and keep --state DIR --status.
struct KeepRequest {
    std::string stationsFile;
    std::string relativeTo;        // --relative-to: the folder of relative golden files
    std::vector<std::string> only; // --station
    std::string every = "10m";
    std::string stateDir;
    std::string metricsPath;
    bool status = false;
    bool json = false;
    ConnectionOptions connection; // --log, --report, --trace
    bool service = false;         // --service: the Windows service
    // Checks a plan before it is kept, at the start and at each re-read, and
    // may pin what it names; a CliError refuses it (the Windows service's
    // checks of what it reads as SYSTEM).
    std::function<void(std::vector<zr::Station>&)> vetPlan;
    // A service's own stop and reload (the Windows service's stop and
    // paramchange), besides SIGINT, SIGTERM and SIGHUP; null: none.
    const std::atomic<bool>* stop = nullptr;
    std::atomic<bool>* reload = nullptr;
};

// Checks the plan, the state lock and the targets (exit 2, 1, 3), tells the
// service manager it is ready, then keeps the stations until SIGINT or
// SIGTERM: exit 0, or 5 when a report line could not be written.
int RunKeep(const KeepRequest& request, std::ostream& out);

// zrctl keep --service: the keeper as the Windows service, which the service
// control manager starts. It connects to the manager before any work, then
// keeps the stations file of the program data folder (the platform's part:
// posix/, win/). Exit 2 without a service control manager.
int RunKeepService(const KeepRequest& request, std::ostream& out);

// A --metrics target: a .prom file in a folder that takes files. Throws a
// usage error (another name) or a file error, as for a --log target.
void CheckMetricsTarget(const std::string& path);

} // namespace zrctl
