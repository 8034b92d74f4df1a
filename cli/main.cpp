/*
 * Sets up console text, collects the arguments through ProgramArguments and rebuilds a
 * null-terminated argv over them for RunCommandLine, which writes to standard output.
 */
#include <iostream>

#include "CommandLine.h"
#include "ProgramConsole.h"

int main(int argc, char** argv) {
    zrctl::UseConsoleText();
    std::vector<std::string> arguments = zrctl::ProgramArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return zrctl::RunCommandLine(static_cast<int>(arguments.size()), pointers.data(), std::cout);
}
