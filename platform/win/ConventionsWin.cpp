/*
 * Windows answers to the program's path and naming conventions: backslash paths, absolute paths by
 * drive letter or leading slash, both slash kinds as folder separators, DLL file filters and
 * upper-cased port names.
 */
#include "platform/Conventions.h"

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

} // namespace zr::platform

namespace zr::platform {

bool IsAbsolutePath(const std::string& path) {
    // "C:\x" counts as absolute by the colon in second place. A leading backslash or slash also
    // counts, which covers rooted and UNC paths.
    return (path.size() >= 2 && path[1] == ':') || path.starts_with('\\') || path.starts_with('/');
}

const char* FolderSeparators() {
    return "\\/";
}

std::string FilelessPortName(const std::string& port) {
    // Only ASCII a to z are upper-cased, so "com3" becomes "COM3".
    std::string name = port;
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

long ProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

} // namespace zr::platform
