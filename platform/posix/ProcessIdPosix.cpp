/*
 * Returns this process's id from getpid, widened to long.
 */
#include "platform/ProcessId.h"

#include <unistd.h>

namespace zr::platform {

long ProcessId() {
    return static_cast<long>(::getpid());
}

} // namespace zr::platform
