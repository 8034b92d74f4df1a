#include "platform/Conventions.h"

#include <unistd.h>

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

namespace zr::platform {

bool IsAbsolutePath(const std::string& path) {
    return path.starts_with('/');
}

const char* FolderSeparators() {
    return "/";
}

std::string FilelessPortName(const std::string&) {
    return {};
}

long ProcessId() {
    return static_cast<long>(::getpid());
}

} // namespace zr::platform
