#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CameraSession.h"
#include "CliError.h"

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
};

// Checks the plan, the state lock and the targets (exit 2, 1, 3), tells the
// service manager it is ready, then keeps the stations until SIGINT or
// SIGTERM: exit 0, or 5 when a report line could not be written.
int RunKeep(const KeepRequest& request, std::ostream& out);

// zrctl --stations FILE verify --metrics FILE: the stations' cameras as
// the keeper's metrics show them, from one run (no zr_keeper_* series).
struct VerifiedStation {
    std::string station;
    std::string channel;
    std::optional<std::string> serial;
    std::string model;
    std::string version;
    int exit = 0;
    std::optional<int> rowsDiffering;
};
// Throws a file error when it cannot be written.
void WriteVerifyMetrics(const std::string& path, const std::vector<VerifiedStation>& stations);

} // namespace zrctl
