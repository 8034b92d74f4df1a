// A Windows console understands the erase-line sequence only once virtual
// terminal processing is on; older consoles refuse to turn it on.
#include <windows.h>

#include <io.h>

#include "Progress.h"

namespace zrctl {

bool Progress::CanRewriteLine(std::FILE* stream) {
    HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode))
        return false; // a file or a pipe
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
           SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool Progress::IsTerminal(std::FILE* stream) {
    HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode);
}

} // namespace zrctl
