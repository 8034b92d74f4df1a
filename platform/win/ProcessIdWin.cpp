/*
 * Returns this process's id from GetCurrentProcessId, as a long.
 */
#include "platform/ProcessId.h"

#include <windows.h>

namespace zr::platform {

long ProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

} // namespace zr::platform
