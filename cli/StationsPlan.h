// The plan of a zrctl --stations run: the stations file read and the core's
// plan checked, with the file's line in every refusal (exit 2).
#pragma once

#include <ostream>
#include <vector>

#include "Stations.h"

namespace zrctl {

// The stations the request runs on, each with its channel (those given by
// serial number only found in one scan, unless `locate` is false: then no
// device is opened). CliError (usage) names the first problem.
std::vector<zr::Station> PlanStationsRun(const StationsRequest& request, bool locate = true);

// zrctl --stations FILE plan: the checks of a command that writes, without
// opening any device; one line per station (or --json), exit 0, or exit 2
// naming FILE:LINE.
int PrintStationsPlan(const StationsRequest& request, std::ostream& out);

} // namespace zrctl
