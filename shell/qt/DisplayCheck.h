#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zr::qt {

// Why the desktop program cannot open its window here, told before Qt is
// started: Qt itself aborts the process when it finds no display. Empty when
// there is a display or a platform was named (QT_QPA_PLATFORM, -platform).
struct DisplayEnvironment {
    std::function<std::string(const char* name)> variable; // "" when unset
    // Whether an X server answers at NAME.
    std::function<bool(const std::string& name)> canOpenX11;
};

std::string MissingDisplayMessage(const std::vector<std::string>& arguments,
                                  const DisplayEnvironment& environment);

// This process's environment, with libxcb loaded on demand for the X test.
DisplayEnvironment ProcessDisplayEnvironment();

} // namespace zr::qt
