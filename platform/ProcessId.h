#pragma once

namespace zr::platform {

// This process's id, as the system's tools show it.
long ProcessId();

} // namespace zr::platform
