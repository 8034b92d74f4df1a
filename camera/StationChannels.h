// What running a command on the stations of a stations file needs of the
// channels: those given by serial number only found, and the order in which
// the stations may run.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "StationsFile.h"

namespace zr {

// Gives each station that has only a serial number the channel its camera
// answers on, found in one scan of every channel but those the patterns
// exclude. Returns why, for each station by name that got none.
std::map<std::string, std::string> LocateStationsBySerial(std::vector<Station>& stations,
                                                          const std::vector<std::string>& exclude);

// The stations (their indices) in units that may run at the same time as
// one another: a station on a serial device alone, and all the stations on
// one Camera Link library together, to run one after another (its makers do
// not promise it may be called from several threads at once).
std::vector<std::vector<std::size_t>> StationTurns(const std::vector<Station>& stations);

// A Camera Link library as the loader finds it, links followed: one library
// under two names is one.
std::string RealLibrary(const std::string& library);

} // namespace zr
