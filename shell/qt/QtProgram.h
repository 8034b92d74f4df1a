#pragma once

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "uikit/Shell.h"

namespace zr {
class SimulatedCameraProcess;
}

namespace zr::qt {

std::vector<std::string> ToStdArguments(const QStringList& arguments);

// Starts the simulated camera for "--simulate" and maps COM 1 to it; a
// failure is told in a message box and the program runs on without it.
void StartSimulatedCamera(std::unique_ptr<SimulatedCameraProcess>& process, ui::IShell& shell);

} // namespace zr::qt
