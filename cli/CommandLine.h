#pragma once

#include <ostream>

namespace zrctl {

// Parses the command line, runs the command and returns the exit status.
int RunCommandLine(int argc, char** argv, std::ostream& out);

} // namespace zrctl
