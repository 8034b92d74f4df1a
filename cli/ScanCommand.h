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
    bool forceOpen = false;           // --force-open: -p's device even when it is held
};

// Prints the channels asked and the cameras that answered on them; with
// --serial only that camera (none or two: exit 1).
ExitCode RunScan(const CommandContext& ctx, const ScanOptions& scan);

// With --serial, finds the camera with that serial number as scan finds it
// (every channel, less those excluded) and puts its channel into the
// connection. None or two: a camera failure that says so.
void ResolveSerial(ConnectionOptions& connection, const ScanOptions& scan);

// The serial device of the connection (-p, ZRCTL_PORT), checked as a scan
// checks it before opening: the console is a camera failure, a device an
// exclude pattern matches (also through its by-id link) a usage error that
// names the pattern, and a device another process holds a camera failure
// that names the holder, unless forceOpen.
void CheckNamedPort(const ConnectionOptions& connection, const ScanOptions& scan);

} // namespace zrctl
