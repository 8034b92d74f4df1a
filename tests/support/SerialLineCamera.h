// The simulated camera on a serial line, for the tests that run on both
// systems: served on a pseudo-terminal from a thread of the test on Linux
// (sim/PtyCamera.h); at the far end of a null-modem cable between two Wine
// COM ports on Windows (tests/windows/peer/ComPortCamera.h). DevicePath() is
// what the program under test opens.
#pragma once

#ifdef _WIN32
#include "ComPortCamera.h"
#else
#include "PtyCamera.h"
#endif

namespace zrtest {

#ifdef _WIN32
using SerialLineCamera = zrsim::ComPortCamera;
#else
using SerialLineCamera = zrsim::PtyCamera;
#endif

} // namespace zrtest
