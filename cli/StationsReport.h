// What a zrctl --stations run says at its end, written from each station's
// outcome as data: one summary line per station, or a JSON array.
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "StationsFile.h"

namespace zrctl {

struct StationOutcome {
    int exit = 0;
    std::vector<std::string> messages; // those told, as stderr shows them
    std::string cameraSerial;          // the serial number the camera gave, when read
    std::vector<std::string> differing;
    nlohmann::ordered_json rows = nlohmann::ordered_json::array(); // ResultWriter::Rows
};

// "NAME WORD" per station, in the report's words (ResultText), then the keys
// that differ or the message.
void WriteStationsSummary(std::ostream& out, const std::vector<zr::Station>& stations,
                          const std::vector<StationOutcome>& outcomes);
// One object per station: station, channel, serial (the camera's),
// expected_serial (the file's), result, exit, rows, error ({"exit",
// "message"} where the station failed, else null).
void WriteStationsJson(std::ostream& out, const std::vector<zr::Station>& stations,
                       const std::vector<StationOutcome>& outcomes);

// The run's status: a camera failure first, then file errors, records not
// written, differences.
int OverallExit(const std::vector<StationOutcome>& outcomes);

} // namespace zrctl
