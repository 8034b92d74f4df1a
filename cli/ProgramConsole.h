#pragma once

#include <string>
#include <vector>

// The program's side of the console: its arguments as UTF-8 and its
// standard streams taking UTF-8. On Windows the command line is read as the
// system keeps it (UTF-16, whatever the code page), and text reaches a
// console through its wide-character calls; what goes to a file or a pipe
// stays UTF-8 bytes. Elsewhere both are the process's own.
namespace zrctl {

std::vector<std::string> ProgramArguments(int argc, char** argv);

// Routes std::cout and std::cerr as above, for the life of the process.
void UseConsoleText();

} // namespace zrctl
