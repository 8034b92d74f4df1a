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

bool SlashQuestionAsksForHelp() {
    return false;
}

bool IsLibraryFileOf(const std::string& name, const std::string& prefix) {
    return (name.starts_with(prefix) || name.starts_with("lib" + prefix)) && name.ends_with(".so");
}

} // namespace zr::platform
