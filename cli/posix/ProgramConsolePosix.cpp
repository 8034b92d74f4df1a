/*
 * Arguments pass through unchanged; console text needs no setup.
 */
#include "ProgramConsole.h"

namespace zrctl {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void UseConsoleText() {}

} // namespace zrctl
