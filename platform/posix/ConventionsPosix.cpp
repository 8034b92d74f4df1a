#include "platform/Conventions.h"

namespace zr::platform {

bool IsWindows() {
    return false;
}

std::string NativePath(std::string path) {
    return path;
}

// Devices have no COM n names here: each port button opens a device chosen
// for it.
LibraryFileTypes LibraryFiles() {
    return {"shared library (*.so)", "*.so", "so", "all file (*.*)", "*"};
}

} // namespace zr::platform
