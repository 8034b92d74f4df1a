/*
 * On POSIX a stream can rewrite its line exactly when it is a terminal.
 */
#include <unistd.h>

#include "Progress.h"

namespace zrctl {

bool Progress::CanRewriteLine(std::FILE* stream) {
    return IsTerminal(stream);
}

bool Progress::IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

} // namespace zrctl
