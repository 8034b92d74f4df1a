// What running a command on the stations of a stations file needs of the
// channels: those given by serial number only found.
#pragma once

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

// A Camera Link library as the loader finds it, links followed: one library
// under two names is one.
std::string RealLibrary(const std::string& library);

} // namespace zr
