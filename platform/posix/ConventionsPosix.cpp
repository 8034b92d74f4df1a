#include "platform/Conventions.h"

#include <climits>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

std::optional<DeviceNumber> CharacterDeviceNumber(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    return DeviceNumber{major(st.st_rdev), minor(st.st_rdev)};
}

// The kernel files a registered character device under its class
// (/sys/dev/char/4:64/subsystem leads to /sys/class/tty); the
// pseudo-terminals of devpts have no entry there, but majors of their own.
bool IsTerminalDevice(const std::string& path) {
    const std::optional<DeviceNumber> number = CharacterDeviceNumber(path);
    if (!number)
        return false;
    constexpr unsigned kFirstPtyMajor = 136, kLastPtyMajor = 143;
    if (number->major >= kFirstPtyMajor && number->major <= kLastPtyMajor)
        return true;
    const std::string subsystem = "/sys/dev/char/" + std::to_string(number->major) + ":" +
                                  std::to_string(number->minor) + "/subsystem";
    char resolved[PATH_MAX];
    if (!realpath(subsystem.c_str(), resolved))
        return false;
    const std::string_view classDir(resolved);
    return classDir.ends_with("/tty");
}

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

bool SlashQuestionAsksForHelp() {
    return false;
}

bool IsLibraryFileOf(const std::string& name, const std::string& prefix) {
    return (name.starts_with(prefix) || name.starts_with("lib" + prefix)) && name.ends_with(".so");
}

} // namespace zr::platform
