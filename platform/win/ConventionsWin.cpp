#include "platform/Conventions.h"

#include <algorithm>
#include <cctype>

#include <windows.h>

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

bool IsAbsolutePath(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':') || path.starts_with('\\') || path.starts_with('/');
}

const char* FolderSeparators() {
    return "\\/";
}

std::string FilelessPortName(const std::string& port) {
    std::string name = port;
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

long ProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

bool SlashQuestionAsksForHelp() {
    return true;
}

bool IsLibraryFileOf(const std::string& name, const std::string& prefix) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.starts_with(prefix) && lower.ends_with(".dll");
}

} // namespace zr::platform
