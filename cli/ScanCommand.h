#pragma once

#include <string>
#include <vector>

#include "Commands.h"

namespace zrctl {

// What scan takes besides the connection options.
struct ScanOptions {
    std::vector<std::string> ports;   // -p, each one
    bool clPortGiven = false;         // --cl-port given: only that port of -L's library
    std::vector<std::string> exclude; // --exclude GLOB
    bool includeTtyS = false;         // --include-ttyS
    bool all = false;                 // --all: the channels without a camera too
};

// Prints the channels asked and the cameras that answered on them; with
// --serial only that camera (none or two: exit 1).
ExitCode RunScan(const CommandContext& ctx, const ScanOptions& scan);

// With --serial, finds the camera with that serial number as scan finds it
// (every channel, less those excluded) and puts its channel into the
// connection. None or two: a camera failure that says so.
void ResolveSerial(ConnectionOptions& connection, const ScanOptions& scan);

} // namespace zrctl
