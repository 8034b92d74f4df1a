#pragma once

#include <string>
#include <vector>

#include "StationsFile.h"
#include "StationsReport.h"

namespace zrctl {

// zrctl --stations FILE verify --metrics FILE.prom: the stations' cameras as
// the keeper's metrics show them, from this one run (no zr_keeper_* series),
// for a line checked by a timer instead of the keeper. Throws a file error
// when the file cannot be written.
void WriteStationsMetrics(const std::string& path, const std::vector<zr::Station>& stations,
                          const std::vector<StationOutcome>& outcomes);

} // namespace zrctl
