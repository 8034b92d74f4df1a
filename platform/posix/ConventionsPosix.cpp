#include "platform/Conventions.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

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

std::optional<DeviceNumber> CharacterDeviceNumber(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    return DeviceNumber{major(st.st_rdev), minor(st.st_rdev)};
}

bool SlashQuestionAsksHelp() {
    return false;
}

} // namespace zr::platform
