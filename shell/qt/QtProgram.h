#pragma once

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "WindowParts.h"

class CZRQ40App;
class CZRQ40View;

namespace zr {
class SimulatedCameraProcess;
}

namespace zr::qt {

class QtShell;

// The panel and the engineering tools as Qt widgets in the Qt shell's main
// frame, for the rules that still build their own widgets.
WindowParts QtWindowParts(QtShell& shell);

// The control panel of a program put together by QtWindowParts, or null.
CZRQ40View* QtPanelView(const CZRQ40App& app);

std::vector<std::string> ToStdArguments(const QStringList& arguments);

// Starts the simulated camera for "--simulate" and maps COM 1 to it; a
// failure is told in a message box and the program runs on without it.
void StartSimulatedCamera(std::unique_ptr<SimulatedCameraProcess>& process, ui::IShell& shell);

}  // namespace zr::qt
