#pragma once

#include <string>
#include <vector>

namespace zr {

// The program's command line: the first plain argument names a document to
// open; "--simulate" runs against the simulated camera. Other arguments that
// begin with "-" are options this program does not act on.
struct CommandLineInfo {
    std::string fileName;
    bool simulate = false;
};

// `arguments` includes the program name first.
CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

// What --version or --help (-h, and /? on Windows) print, answered before any
// window or toolkit starts, so they work without a display; empty when neither
// is given.
std::string EarlyAnswer(const std::vector<std::string>& arguments);

} // namespace zr
