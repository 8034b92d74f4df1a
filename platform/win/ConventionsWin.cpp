#include "platform/Conventions.h"

namespace zr::platform {

bool IsWindows() {
    return true;
}

std::string NativePath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

LibraryFileTypes LibraryFiles() {
    return {"dll file (*.dll)", "*.dll", "dll", "all file (*.*)", "*.*"};
}

// COM ports have no device files, and no number to tell them apart by.
std::optional<DeviceNumber> CharacterDeviceNumber(const std::string&) {
    return std::nullopt;
}

bool IsTerminalDevice(const std::string&) {
    return false;
}

bool SlashQuestionAsksHelp() {
    return true;
}

} // namespace zr::platform
